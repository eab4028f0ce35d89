// The German order of names: a quick key for plain ASCII, the collator for everything else.
#include "DeutscheOrdnung.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const QCollator& DeutscheOrdnung() {
    // Opening a collator is costly; the lists sort on the window's thread only.
    static const QCollator kollator = [] {
        QCollator k{QLocale(QLocale::German, QLocale::Germany)};
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setNumericMode(true);
        return k;
    }();
    return kollator;
}

// The German order of names of printable ASCII characters, without the collator for every
// name: each character's rank among the others, found once by the collator itself (a letter
// and its capital share one), and runs of digits compared by their value, as the collator
// does. Two names then compare as their rank sequences do.
struct Rangtafel {
    std::array<unsigned char, 128> rang{}; // 0: not printable (or a digit), no quick way
    unsigned char ziffern = 0;             // the rank of a run of digits
};

const Rangtafel& Raenge() {
    static const Rangtafel tafel = [] {
        const QCollator& kollator = DeutscheOrdnung();
        std::vector<char> zeichen;
        for (char c = 0x20; c < 0x7F; ++c) {
            if (c < '1' || c > '9') // '0' stands for all digits
                zeichen.push_back(c);
        }
        const auto text = [](char c) { return QString(QLatin1Char(c)); };
        std::stable_sort(zeichen.begin(), zeichen.end(),
                         [&](char a, char b) { return kollator.compare(text(a), text(b)) < 0; });
        Rangtafel t;
        unsigned char rang = 0;
        for (std::size_t i = 0; i < zeichen.size(); ++i) {
            if (i == 0 || kollator.compare(text(zeichen[i - 1]), text(zeichen[i])) != 0)
                ++rang;
            t.rang[static_cast<unsigned char>(zeichen[i])] = rang;
        }
        t.ziffern = t.rang['0'];
        return t;
    }();
    return tafel;
}

// Appends the quick sort key of `name` (its bytes) to `schluessel`. False if the name holds
// anything but printable ASCII, or a run of digits too long for the key.
bool HaengeSchnellschluessel(std::string_view name, std::string& schluessel) {
    const Rangtafel& tafel = Raenge();
    const auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!ziffer(name[i])) {
            if (c >= 128 || tafel.rang[c] == 0)
                return false;
            schluessel += static_cast<char>(tafel.rang[c]);
            ++i;
            continue;
        }
        // A number: leading zeros do not count, then more digits mean more.
        while (i + 1 < name.size() && name[i] == '0' && ziffer(name[i + 1]))
            ++i;
        const std::size_t anfang = i;
        while (i < name.size() && ziffer(name[i]))
            ++i;
        const std::size_t stellen = i - anfang;
        if (stellen > 250)
            return false;
        schluessel += static_cast<char>(tafel.ziffern);
        schluessel += static_cast<char>(stellen);
        schluessel.append(name.substr(anfang, stellen));
    }
    return true;
}

// The German order of names given by their bytes: the indices of `bytes` in that order.
// `text` gives a name as text, for names that are not plain ASCII.
std::vector<std::uint32_t> Reihenfolge(const std::vector<std::string_view>& bytes,
                                       const std::function<QString(std::size_t)>& text) {
    std::vector<std::uint32_t> folge(bytes.size());
    for (std::size_t i = 0; i < folge.size(); ++i)
        folge[i] = static_cast<std::uint32_t>(i);

    // The quick way for names of plain ASCII, which most directories hold only. Most keys
    // differ in their first sixteen bytes: those, read as two numbers, decide most
    // comparisons; no key byte is 0, so a shorter key's padding sorts it first.
    std::string alle;
    alle.reserve(bytes.size() * 16);
    std::vector<std::size_t> grenzen{0};
    grenzen.reserve(bytes.size() + 1);
    bool schnell = true;
    for (std::string_view name : bytes) {
        if (!HaengeSchnellschluessel(name, alle)) {
            schnell = false;
            break;
        }
        grenzen.push_back(alle.size());
    }
    if (schnell) {
        struct Schnell {
            std::uint64_t vorn[2];
            std::string_view rest;
            std::uint32_t index;
        };
        std::vector<Schnell> schluessel;
        schluessel.reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::string_view k =
                std::string_view(alle).substr(grenzen[i], grenzen[i + 1] - grenzen[i]);
            Schnell s{{0, 0},
                      k.substr(std::min<std::size_t>(16, k.size())),
                      static_cast<std::uint32_t>(i)};
            for (std::size_t b = 0; b < 16; ++b)
                s.vorn[b / 8] =
                    (s.vorn[b / 8] << 8) | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
            schluessel.push_back(s);
        }
        std::sort(schluessel.begin(), schluessel.end(), [&](const Schnell& a, const Schnell& b) {
            if (a.vorn[0] != b.vorn[0])
                return a.vorn[0] < b.vorn[0];
            if (a.vorn[1] != b.vorn[1])
                return a.vorn[1] < b.vorn[1];
            // Equal first bytes: both keys are that long, or equal.
            if (const int vergleich = a.rest.compare(b.rest); vergleich != 0)
                return vergleich < 0;
            // Plain ASCII: the bytes compare as the code units do.
            return bytes[a.index] < bytes[b.index];
        });
        for (std::size_t i = 0; i < schluessel.size(); ++i)
            folge[i] = schluessel[i].index;
        return folge;
    }
    // One collation key per name instead of a collation per comparison: large directories.
    const QCollator& kollator = DeutscheOrdnung();
    std::vector<QString> texte;
    std::vector<QCollatorSortKey> schluessel;
    texte.reserve(bytes.size());
    schluessel.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        texte.push_back(text(i));
        schluessel.push_back(kollator.sortKey(texte.back()));
    }
    // Equal keys in the order of the names' code units, so that the order never depends on
    // how the names came.
    std::sort(folge.begin(), folge.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int vergleich = schluessel[a].compare(schluessel[b]);
        return vergleich != 0 ? vergleich < 0 : texte[a] < texte[b];
    });
    return folge;
}

} // namespace

void SortiereDeutsch(QStringList& namen) {
    std::vector<QByteArray> utf8;
    std::vector<std::string_view> bytes;
    utf8.reserve(static_cast<std::size_t>(namen.size()));
    bytes.reserve(static_cast<std::size_t>(namen.size()));
    for (const QString& name : namen) {
        utf8.push_back(name.toUtf8());
        bytes.emplace_back(utf8.back().constData(), static_cast<std::size_t>(utf8.back().size()));
    }
    const std::vector<std::uint32_t> folge =
        Reihenfolge(bytes, [&](std::size_t i) { return namen[static_cast<qsizetype>(i)]; });
    QStringList sortiert;
    sortiert.reserve(namen.size());
    for (std::uint32_t i : folge)
        sortiert.append(std::move(namen[i]));
    namen = std::move(sortiert);
}

void SortiereDeutsch(Namensliste& namen) {
    std::vector<std::string_view> bytes;
    bytes.reserve(static_cast<std::size_t>(namen.size()));
    for (qsizetype i = 0; i < namen.size(); ++i)
        bytes.push_back(namen.bytes(i));
    namen.Ordne(
        Reihenfolge(bytes, [&](std::size_t i) { return namen.name(static_cast<qsizetype>(i)); }));
}
