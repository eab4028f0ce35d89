// Tests of the trash's bookkeeping as text: the information file's path and date, and the
// names a trashed file gets.
#include "Papierkorbinfo.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <climits>
#include <ctime>
#include <vector>

TEST(Papierkorbinfo, PfadKommtAusDerInfoUnveraendertZurueck) {
    struct Fall {
        const char* was;
        QByteArray pfad;
        const char* gespeichert; // as the information file keeps it
    };
    const std::vector<Fall> faelle = {
        {"einfach", "/home/anna/Routen/tour.rte", "/home/anna/Routen/tour.rte"},
        {"Leerzeichen und Prozent", "/a b/100%.rte", "/a%20b/100%25.rte"},
        {"UTF-8", "/Ü/tür.rte", "/%C3%9C/t%C3%BCr.rte"},
        {"Windows-1252", "/r\xE4t.rte", "/r%E4t.rte"},
        {"Zeilenwechsel", "/a\nPath=/etc/passwd", "/a%0APath%3D/etc/passwd"},
        {"relativ", "Routen/tour.rte", "Routen/tour.rte"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        EXPECT_EQ(InfoPfad(fall.pfad), QByteArray(fall.gespeichert));
        const QByteArray text = Infotext(fall.pfad, std::time(nullptr));
        EXPECT_EQ(PfadAusInfo(text), fall.pfad);
        // One line per key, whatever the name holds.
        EXPECT_EQ(text.count('\n'), 3);
    }
}

TEST(Papierkorbinfo, TextHatKopfPfadUndOrtszeit) {
    struct tm zeit {};
    zeit.tm_year = 2026 - 1900;
    zeit.tm_mon = 11;
    zeit.tm_mday = 13;
    zeit.tm_hour = 9;
    zeit.tm_min = 5;
    zeit.tm_sec = 7;
    zeit.tm_isdst = -1;
    const std::time_t wann = std::mktime(&zeit);
    EXPECT_EQ(Infotext("/r/tour.rte", wann),
              QByteArray("[Trash Info]\nPath=/r/tour.rte\nDeletionDate=2026-12-13T09:05:07\n"));
    EXPECT_TRUE(PfadAusInfo("Path=/r/tour.rte\n").isEmpty()) << "ohne Kopf keine Info";
}

TEST(Papierkorbinfo, EintragsnamenBehaltenDieEndungUndPassenInEinenNamen) {
    struct Fall {
        QByteArray name;
        int nummer;
        QByteArray erwartet;
    };
    const std::vector<Fall> faelle = {
        {"tour.rte", 1, "tour.rte"}, {"tour.rte", 2, "tour.2.rte"}, {"tour", 3, "tour.3"},
        {".rte", 2, ".rte.2"},       {"a.b.rte", 2, "a.b.2.rte"},
    };
    for (const Fall& fall : faelle) {
        EXPECT_EQ(Eintragsname(fall.name, fall.nummer), fall.erwartet) << fall.name.constData();
        EXPECT_EQ(Infoname(fall.erwartet), fall.erwartet + ".trashinfo");
    }
    // A name of 255 bytes of two-byte characters: cut between two characters, the extension
    // kept, and the information file's name still a name.
    const QByteArray lang = QString(125, QChar(0xE4)).toUtf8() + "x.rte";
    ASSERT_EQ(lang.size(), 255);
    for (const int nummer : {1, 2, 999}) {
        const QByteArray eintrag = Eintragsname(lang, nummer);
        EXPECT_LE(Infoname(eintrag).size(), NAME_MAX);
        EXPECT_TRUE(eintrag.endsWith(".rte"));
        EXPECT_TRUE(QString::fromUtf8(eintrag).toUtf8() == eintrag) << "mitten im Zeichen";
        EXPECT_NE(Eintragsname(lang, nummer + 1), eintrag);
    }
}
