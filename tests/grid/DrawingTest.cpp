/*
 * Paints the fixture's view into an image and samples single pixels of it, then checks the
 * localizer by the captions it answers with. The drawing tests name a line by its ID and let the
 * fixture find its display row, since grouping moves the lines; the cell rectangles the view gives
 * serve as image coordinates as they are. The localizer is one instance shared by the whole
 * process, so each of its tests ends by resetting it for whatever runs next.
 */
#include "GridFixture.h"

#include "platform/controls/Screenshot.h"
#include "platform/core/Exception.h"
#include "platform/grid/GridLocalizer.h"

#include <QFile>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

const QColor kNavy(10, 36, 106);
const QColor kYellow(255, 255, 151);

using DrawingTest = GridFixture;

TEST_F(DrawingTest, CustomDrawColoursARowAndSelectionWins) {
    platform::grid::GridStyleSheet styles;
    styles.selection.color = kNavy;
    styles.selection.textColor = Qt::white;
    view->setStyles(styles);
    QList<int> selectedRecords;
    view->onCustomDrawCell([&](platform::grid::GridCellDrawArgs& args) {
        if (args.selected)
            selectedRecords << args.record;
        else if (args.value(QStringLiteral("SITUACAO")).toString() == QStringLiteral("A"))
            args.background = Qt::red;
    });
    view->dataController().setFocusedRow(rowOfLine(2));
    const QImage image = platform::controls::renderWidget(view->viewport());
    auto colourAt = [&](int lineId) {
        const QRect cell = view->cellRect(rowOfLine(lineId), id);
        return image.pixelColor(cell.left() + 3, cell.top() + 3); // clear of the right-aligned number
    };
    EXPECT_EQ(colourAt(1), QColor(Qt::red));
    EXPECT_EQ(colourAt(5), QColor(Qt::red));
    EXPECT_EQ(colourAt(4), QColor(Qt::white));
    EXPECT_EQ(colourAt(2), kNavy) << "the focused line is drawn selected";
    EXPECT_TRUE(selectedRecords.contains(1));
}

TEST_F(DrawingTest, ColumnStylesFooterAndHiddenBands) {
    platform::grid::GridStyleSheet styles;
    styles.contentEven.color = QColor(Qt::white);
    styles.contentOdd.color = QColor(241, 240, 237);
    view->setStyles(styles);
    preco->setContentStyle({kYellow, std::nullopt, std::nullopt});
    view->setFooterVisible(true);
    view->addFooterCount(selecionado, QStringLiteral("Total:,0"));
    // Six is the number of lines; the display has twelve rows, as two lot rows and four weight
    // rows stand among them.
    EXPECT_EQ(view->footerText(selecionado), QStringLiteral("Total:6"));
    const QImage image = platform::controls::renderWidget(view->viewport());
    const QRect cell = view->cellRect(rowOfLine(1), preco);
    EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.top() + 2), kYellow)
        << "the column's style beats the rows'";
    // Lines 4 and 2 follow each other with a group row between them: still first and second line.
    const QRect first = view->cellRect(rowOfLine(4), id);
    const QRect second = view->cellRect(rowOfLine(2), id);
    EXPECT_EQ(image.pixelColor(first.left() + 2, first.top() + 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(second.left() + 2, second.top() + 2), QColor(241, 240, 237));

    // The second band holds the price, the justification and the date. With it hidden two columns
    // are left, as the two grouped columns do not count as visible ones.
    view->band(1)->setVisible(false);
    EXPECT_EQ(view->visibleColumns(), (QList<platform::grid::GridColumn*>{selecionado, id}));
    view->setColumnAutoWidth(true);
    // Cells start to the right of the group indent, 16 pixels for each of the two grouping levels:
    // 32.
    const int indent = 2 * 16;
    // QRect::right() is left + width - 1, hence the 1 added to compare with a width.
    EXPECT_EQ(view->cellRect(rowOfLine(1), id).right() + 1, view->viewport()->width())
        << "auto width ends the last column at the edge";
    EXPECT_EQ(view->cellRect(rowOfLine(1), selecionado).left(), indent);
}

// The fonts a machine has decide how wide a caption is: a column grows to its caption, measured in the
// font it is painted in (the style's, completed by the view's own: here bold); and a group row keeps
// saying which group it heads when the view is scrolled to the right.
TEST_F(DrawingTest, CaptionsFitAndGroupRowsKeepTheirTextWhenScrolled) {
    QFont bold = grid.font();
    bold.setBold(true);
    grid.setFont(bold);
    platform::grid::GridStyleSheet styles;
    // This font gives a family and a size but no weight, so the bold has to come from the grid's
    // own font set above.
    styles.font = QFont(bold.family(), 9);
    view->setStyles(styles);
    // Too narrow for the caption on purpose: the column has to come out wider than it was asked to
    // be.
    preco->setWidth(20);
    // Narrower than the columns together, so that there is something to scroll.
    grid.resize(260, 320);
    QFont painted(bold.family(), 9);
    painted.setBold(true);
    // The header paints a caption 3 pixels in from each side of its cell.
    EXPECT_GE(view->cellRect(rowOfLine(1), preco).width() - 6,
              QFontMetrics(painted, view).horizontalAdvance(preco->caption()));

    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    ASSERT_GT(view->horizontalScrollBar()->value(), 100) << "the view must scroll for this case";
    const QImage image = platform::controls::renderWidget(view->viewport());
    const int groupRow = 0; // "Lote : 10" heads the display
    ASSERT_TRUE(view->dataController().isGroupRow(groupRow));
    const int top = groupRow * view->rowHeight();
    // Counts dark pixels where the text should still stand, x from 20 to 119, leaving out 2 pixels
    // at the top and bottom of the row so that its border lines do not count as text. The view is
    // scrolled by more than 100 pixels, so a caption that moved with the columns would have left
    // most of this strip.
    int inked = 0;
    for (int x = 20; x < 120; ++x)
        for (int y = top + 2; y < top + view->rowHeight() - 2; ++y)
            inked += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(inked, 20) << "the group row's text scrolled out of view";
}

// Translation files: the languages in file order, the second chosen (or the last when there is
// only one), a caption the language lacks falls back to the built-in one.
TEST(GridLocalizerTest, LoadsLanguagesInFileOrder) {
    using platform::grid::GridLocalizer;
    struct Case {
        const char* name;
        const char* file;
        int languages;
        const char* groupBox;
        const char* noData;
    };
    // The first file has a byte order mark, a comment line and a quoted value whose outer spaces
    // must survive; its second language has no NoDataToDisplay, hence the built-in text. The other
    // has CRLF line ends and a written \n that must become a line break.
    const Case cases[] = {
        {"two languages",
         "\xEF\xBB\xBF; translations\n[Português]\nGroupByBoxCaption=Arraste aqui\nNoDataToDisplay=<Sem "
         "dados>\n"
         "\n[Español]\nGroupByBoxCaption = \" Arrastre aquí \"\n",
         2, " Arrastre aquí ", "<No data to display>"},
        {"one language",
         "[Português]\r\nGroupByBoxCaption=Arraste aqui\r\nNoDataToDisplay=linha 1\\nlinha 2\r\n", 1,
         "Arraste aqui", "linha 1\nlinha 2"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        GridLocalizer& localizer = GridLocalizer::instance();
        localizer.loadFromFile(path);
        localizer.setLanguageIndex(1);
        // On the second pass the localizer is still active from the first, so this also holds only
        // if loading a file or choosing a language switches it off again.
        EXPECT_EQ(localizer.text(GridLocalizer::Caption::GroupByBoxCaption),
                  GridLocalizer::builtIn(GridLocalizer::Caption::GroupByBoxCaption))
            << c.name << ": nothing changes before the localizer is activated";
        localizer.setActive(true);
        EXPECT_EQ(localizer.languageCount(), c.languages) << c.name;
        EXPECT_EQ(localizer.text(GridLocalizer::Caption::GroupByBoxCaption), QString::fromUtf8(c.groupBox))
            << c.name;
        EXPECT_EQ(localizer.text(GridLocalizer::Caption::NoDataToDisplay), QString::fromUtf8(c.noData))
            << c.name;
    }
    GridLocalizer::instance().reset();
}

TEST(GridLocalizerTest, UnreadableOrMalformedFilesAreErrors) {
    using platform::grid::GridLocalizer;
    GridLocalizer& localizer = GridLocalizer::instance();
    EXPECT_THROW(localizer.loadFromFile(QStringLiteral("/no/such/traducao.ini")), platform::Exception);
    // Caught by hand and not with EXPECT_THROW because the message matters: it must carry the name
    // given as second argument and the line counted from 1, here the third, after the section and
    // one good entry.
    try {
        localizer.loadFromText(QStringLiteral("[Português]\nGroupByBoxCaption=ok\nsem sinal de igual\n"),
                               QStringLiteral("t.ini"));
        FAIL() << "a line without = was accepted";
    } catch (const platform::Exception& error) {
        EXPECT_STREQ(error.what(), "t.ini, line 3: expected Identifier=Text");
    }
    // An entry before any [section] belongs to no language and is refused as well.
    EXPECT_THROW(localizer.loadFromText(QStringLiteral("GroupByBoxCaption=antes de seção\n")),
                 platform::Exception);
    localizer.reset();
}

} // namespace
