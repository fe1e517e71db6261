// The screens at ten times the rows. The list searches a day of 5,000 orders and a day of 500 and
// paints its first rows: the processor time to those rows and the memory the search keeps must grow
// at most 10.5 times. The detail opens an order of 10,000 slaughter-lot price lines and one of
// 1,000, to its painted grid: at most 10.5 times as well. A step that is worse than linear in the
// rows (a sort of every row against every other, a walk per row) shows as a ratio well above 10.

#include "RatioReporter.h"
#include "ScreenSetup.h"

#include "platform/controls/DateEdit.h"
#include "platform/controls/SpeedButton.h"
#include "platform/data/Query.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "release/U_LiberacaoCotaOC.h"
#include "release/U_LiberacaoCotaOCDetalhe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>

#include <malloc.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int SmallDay = 500;
constexpr int LargeDay = 5000;
constexpr int SmallOrder = 1000;
constexpr int LargeOrder = 10000;

const QDate SmallDate = QDate::currentDate().addDays(-1);
const QDate LargeDate = QDate::currentDate().addDays(-2);

std::unique_ptr<ScreenSetup> g_screens;

ScreenSetup& setup() {
    if (!g_screens)
        g_screens = std::make_unique<ScreenSetup>(
            ScreenSetup::Contents{{SmallOrder, LargeOrder},
                                  {{SmallDate.toString(Qt::ISODate).toStdString(), SmallDay},
                                   {LargeDate.toString(Qt::ISODate).toStdString(), LargeDay}}});
    return *g_screens;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// Searches the day and paints the list's first rows, as "&Localizar" does for the operator. Kept out
// of line, so that an instruction profile can be limited to it (valgrind --toggle-collect).
[[gnu::noinline]] void searchAndPaint(TF_LiberacaoCotaOC& list) {
    list.btnLocalizar->click();
    benchmark::DoNotOptimize(list.grdPrincipalDBTableView1->viewport()->grab());
}

void BM_ListDay(benchmark::State& state) {
    try {
        TF_LiberacaoCotaOC& list = setup().list();
        const int orders = static_cast<int>(state.range(0));
        list.edtDataAbate->setDate(orders == SmallDay ? SmallDate : LargeDate);
        searchAndPaint(list); // fonts and glyphs cached before anything is counted
        for (auto _ : state)
            searchAndPaint(list);
        if (list.Q_Principal->recordCount() != orders)
            throw std::runtime_error("the list shows " + std::to_string(list.Q_Principal->recordCount()) +
                                     " orders");
        // What the search keeps: the rows in memory and the grid's rows over them.
        list.Q_Principal->close();
        const std::size_t before = heapInUse();
        searchAndPaint(list);
        state.counters["bytes"] = static_cast<double>(heapInUse() - before);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_ListDay)->Arg(SmallDay)->Arg(LargeDay)->Unit(benchmark::kMillisecond);

void BM_OpenDetail(benchmark::State& state) {
    try {
        ScreenSetup& screens = setup();
        TF_LiberacaoCotaOC& list = screens.list();
        list.edtDataAbate->setDate(QDate::currentDate());
        list.btnLocalizar->click();
        const int lines = static_cast<int>(state.range(0));
        screens.showOrder(lines == SmallOrder ? 0 : 1);
        for (auto _ : state) {
            auto detalhe = std::make_unique<TF_LiberacaoCotaOCDetalhe>(list, &list);
            detalhe->showNonModal();
            benchmark::DoNotOptimize(detalhe->grdPrecoLoteDBBandedTableView1->viewport()->grab());
            state.PauseTiming();
            if (detalhe->Q_LoteAbatePreco->recordCount() != lines)
                throw std::runtime_error("the lot grid holds " +
                                         std::to_string(detalhe->Q_LoteAbatePreco->recordCount()) + " lines");
            detalhe.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_OpenDetail)->Arg(SmallOrder)->Arg(LargeOrder)->Unit(benchmark::kMillisecond);

QtMessageHandler g_qtMessages = nullptr;

// The offscreen platform says on every shown window that it cannot raise it.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    if (g_qtMessages != nullptr)
        g_qtMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtMessages = qInstallMessageHandler(quietPlatform);
    {
        QApplication application(argc, argv);
        bench::printBaseline("the same screen at a tenth of the rows: a day of 500 orders, an order of 1,000 "
                             "lot lines");
        bench::RatioReporter times;
        benchmark::RunSpecifiedBenchmarks(&times);
        times.printRatio("list to its first painted rows, 5,000 orders / 500", "BM_ListDay/5000",
                         "BM_ListDay/500", 10.5);
        const auto small = times.counter("BM_ListDay/500", "bytes");
        const auto large = times.counter("BM_ListDay/5000", "bytes");
        if (small && large && *small > 0)
            bench::printRatio("memory the list's search keeps, 5,000 orders / 500", *large / *small, 10.5);
        times.printRatio("detail open to its painted grid, 10,000 lines / 1,000", "BM_OpenDetail/10000",
                         "BM_OpenDetail/1000", 10.5);
        g_screens.reset();
    }
    benchmark::Shutdown();
    return 0;
}
