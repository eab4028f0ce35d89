// The names of a directory's entries as the file system has them, in one block of memory.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Names as bytes (usually UTF-8); made into text only when asked for one.
class Namensliste {
public:
    qsizetype size() const { return static_cast<qsizetype>(eintraege_.size()); }
    std::string_view bytes(qsizetype i) const {
        const auto& [anfang, laenge] = eintraege_[static_cast<std::size_t>(i)];
        return std::string_view(text_).substr(anfang, laenge);
    }
    // The name as text that gives back its bytes (PfadText).
    QString name(qsizetype i) const;
    QStringList alle() const;
    void Haenge(std::string_view name) {
        eintraege_.emplace_back(text_.size(), name.size());
        text_.append(name);
    }
    // Puts the names in the order of the indices `folge`.
    void Ordne(const std::vector<std::uint32_t>& folge);
    // True if both hold the same names in the same order.
    bool operator==(const Namensliste& andere) const;

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> eintraege_;
};
using Namen = std::shared_ptr<const Namensliste>;
