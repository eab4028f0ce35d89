// The file list's refresh on a large directory (100,000 files, 1,000 of them route files)
// against a bare read of the same directory.

#include "Dateiliste.h"
#include "DeutscheOrdnung.h"
#include "Verzeichnislesen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

QString* Verzeichnis = nullptr;

void BM_VerzeichnisLesen(benchmark::State& state) {
    const QByteArray pfad = QFile::encodeName(*Verzeichnis);
    for (auto _ : state) {
        std::vector<std::string> namen;
        DIR* d = ::opendir(pfad.constData());
        while (const dirent* eintrag = ::readdir(d))
            namen.emplace_back(eintrag->d_name);
        ::closedir(d);
        benchmark::DoNotOptimize(namen.data());
    }
}
BENCHMARK(BM_VerzeichnisLesen)->Unit(benchmark::kMillisecond);

// A file list moving into the large directory from another one. Every move reads the
// directory; its names are those of the reading before, so the sorted answer is given again.
void BM_Dateiliste(benchmark::State& state, const char* muster) {
    const QString anderes = QDir::cleanPath(*Verzeichnis + QStringLiteral("/.."));
    Dateiliste liste(anderes, QString::fromLatin1(muster));
    for (auto _ : state) {
        state.PauseTiming();
        liste.setPath(anderes);
        state.ResumeTiming();
        liste.setPath(*Verzeichnis);
        benchmark::DoNotOptimize(liste.count());
    }
}
BENCHMARK_CAPTURE(BM_Dateiliste, Routen, "*.rte")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dateiliste, Alle, "*")->Unit(benchmark::kMillisecond);

// A file list's refresh after one file came or went (as after a conversion): read and sorted
// anew.
void BM_DateilisteNachAenderung(benchmark::State& state, const char* muster) {
    Dateiliste liste(*Verzeichnis, QString::fromLatin1(muster));
    const QString neu = *Verzeichnis + QStringLiteral("/neu.rte");
    for (auto _ : state) {
        state.PauseTiming();
        if (QFile::exists(neu))
            QFile::remove(neu);
        else
            QFile(neu).open(QIODevice::WriteOnly);
        state.ResumeTiming();
        liste.refresh();
        benchmark::DoNotOptimize(liste.count());
    }
    QFile::remove(neu);
}
BENCHMARK_CAPTURE(BM_DateilisteNachAenderung, Routen, "*.rte")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DateilisteNachAenderung, Alle, "*")->Unit(benchmark::kMillisecond);

// The parts of a refresh with every file: naming, sorting, filling the view.
void BM_Teile(benchmark::State& state) {
    QStringList namen;
    DIR* d = ::opendir(QFile::encodeName(*Verzeichnis).constData());
    while (const dirent* eintrag = ::readdir(d)) {
        if (eintrag->d_name[0] != '.')
            namen.append(QFile::decodeName(eintrag->d_name));
    }
    ::closedir(d);
    for (auto _ : state) {
        QStringList kopie = namen;
        if (state.range(0) >= 1)
            SortiereDeutsch(kopie);
        if (state.range(0) >= 2) {
            QListView liste;
            QStringListModel modell;
            liste.setUniformItemSizes(true);
            liste.setModel(&modell);
            modell.setStringList(kopie); // a model that makes every name's text
        }
    }
}
BENCHMARK(BM_Teile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication anwendung(argc, argv);
    QTemporaryDir tmp;
    for (int i = 0; i < 100000; ++i) {
        const QString name = i % 100 == 0 ? QStringLiteral("route%1.rte").arg(i)
                                          : QStringLiteral("daten%1.dat").arg(i);
        QFile datei(tmp.filePath(name));
        if (!datei.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "kann %s nicht anlegen\n", qPrintable(datei.fileName()));
            return 1;
        }
    }
    QString pfad = tmp.path();
    Verzeichnis = &pfad;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
