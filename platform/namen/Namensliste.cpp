// The names of a directory's entries in one block of memory.
#include "Namensliste.h"

#include "Pfadtext.h"

void Namensliste::Ordne(const std::vector<std::uint32_t>& folge) {
    std::vector<std::pair<std::size_t, std::size_t>> neu;
    neu.reserve(folge.size());
    for (std::uint32_t i : folge)
        neu.push_back(eintraege_[i]);
    eintraege_ = std::move(neu);
}

QString Namensliste::name(qsizetype i) const {
    const std::string_view b = bytes(i);
    return PfadText(QByteArrayView(b.data(), static_cast<qsizetype>(b.size())));
}

QStringList Namensliste::alle() const {
    QStringList namen;
    namen.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        namen.append(name(i));
    return namen;
}

bool Namensliste::operator==(const Namensliste& andere) const {
    if (size() != andere.size())
        return false;
    // Two lists filled alike (two readings of one directory) compare as two blocks.
    if (eintraege_ == andere.eintraege_)
        return text_ == andere.text_;
    for (qsizetype i = 0; i < size(); ++i) {
        if (bytes(i) != andere.bytes(i))
            return false;
    }
    return true;
}
