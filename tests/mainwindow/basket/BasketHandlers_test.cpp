// The basket pane's events and commands on the real controls (offscreen).
#include "tests/support/ScriptedInteraction.h"
#include "tests/mainwindow/basket/basketpane_fixture.h"
#include <QApplication>
#include <QtTest>

// Works the basket pane through mouse events and direct handler calls, then checks the row order,
// the status texts and the calls its host recorded. The fixture's folder list gives five basket
// rows when all of it is added: "a", "Holiday" and a file of three pages. The handlers pass state
// to each other through w.flags: the active list decides whether a drop adds or moves, and the
// count stored by the last click decides what the context menu offers. The order of calls in a
// slot is therefore part of what it tests.
class TestBasketHandlers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addButtonThenDropFromTheFileList();
    void rowsDraggedWithinTheBasketMove();
    void contextMenuFollowsTheLastClickCount();
    void keysAndClicks();
    void contextEntriesShowThenSave();
    void saveAsMenuGoesThroughTheTwoRowRule();
};

void TestBasketHandlers::addButtonThenDropFromTheFileList()
{
    PaneWindow w(QStringLiteral("pane_add"));
    w.fillFolder();
    w.window.show();
    w.lvFolder->Item(1)->setSelected(true);
    QTest::mouseClick(w.cmdAddToQueue, Qt::LeftButton);
    QCOMPARE(w.titles(), QStringList{"a"});
    QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("1 file(s) in basket"));
    QCOMPARE(w.sbMain->Panel(QStringLiteral("folder"))->Text(), w.folder);

    // The file list had the focus last: a drop adds its selected rows, whatever was dragged.
    w.flags.strActiveList = QStringLiteral("lvFolder");
    w.lvFolder->setSelectedItem(w.lvFolder->Item(3));
    w.lvFolder->selectAll();
    w.dropOnBasket(QPoint(5, 5));
    // "a" is selected again but is already in the basket, so it stays a single row: 1 + "Holiday"
    // + 3 pages = 5. Pages added by a drop are titled doc(1) here, while the button gives doc1 in
    // the next slot.
    QCOMPARE(w.titles(), (QStringList{"a", "Holiday", "doc(1)", "doc(2)", "doc(3)"}));
    QVERIFY(w.flags.bSkipPreview);
    QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("5 file(s) in basket"));
    QCOMPARE(w.host.calls.count(QStringLiteral("resize")), 3);
    // Only the three pages of the multi-page file have temporary files; "a" and "Holiday" add
    // none.
    QCOMPARE(TempPageFiles.size(), 3);
}

void TestBasketHandlers::rowsDraggedWithinTheBasketMove()
{
    PaneWindow w(QStringLiteral("pane_move"));
    w.fillFolder();
    w.window.show();
    w.lvFolder->selectAll();
    w.pane->cmdAddToQueue_Click();
    QCOMPARE(w.titles(), (QStringList{"a", "Holiday", "doc1", "doc2", "doc3"}));
    // With the basket as the active list, the same drop moves its selected rows and does not add
    // from the folder list.
    w.flags.strActiveList = QStringLiteral("lvPages");
    w.lvPages->setSelectedItem(w.lvPages->Item(1));
    w.lvPages->Item(2)->setSelected(true);
    // Dragging over a row highlights it; dropping moves the rows after it.
    w.pane->lvPages_OLEDragOver(w.lvPages->reportView()->viewport()->mapTo(w.lvPages, w.rowPoint(4)));
    QCOMPARE(w.lvPages->DropHighlight(), w.lvPages->Item(4));
    w.dropOnBasket(w.rowPoint(4));
    // Row 4 is doc2. Taking out "a" and "Holiday" leaves doc1, doc2, doc3, and the two go in
    // behind doc2 in their old order.
    QCOMPARE(w.titles(), (QStringList{"doc1", "doc2", "a", "Holiday", "doc3"}));
    QCOMPARE(w.lvPages->DropHighlight(), nullptr);
    // Each moved row must still point to a thumbnail that exists in the image list.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(w.ilPages.Exists(w.lvPages->Item(i)->SmallIcon()));
}

void TestBasketHandlers::contextMenuFollowsTheLastClickCount()
{
    PaneWindow w(QStringLiteral("pane_menu"));
    w.fillFolder();
    w.lvFolder->selectAll();
    w.pane->cmdAddToQueue_Click();
    ScriptedInteraction si;
    w.lvPages->selectAll();
    // Selecting rows does not update the stored count; this click handler does, so it has to run
    // before the menu is opened.
    w.pane->lvPages_ItemClick(w.lvPages->Item(1));
    QCOMPARE(w.flags.intSelectedCount, int16_t(5));
    // The answer is queued first because the right-button release opens the menu and asks for it
    // at once.
    si.menuAnswers.push_back(QString());
    w.pane->lvPages_MouseUp(Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // With five rows counted, the entries for a single image are disabled and removal, entry 5,
    // stays available.
    for (int i : {0, 1, 2, 4})
        QVERIFY(!w.mnuContext[i]->isEnabled());
    QVERIFY(w.mnuContext[5]->isEnabled());
    // Ctrl+A without a click keeps the count of the last click.
    w.lvPages->clearSelection();
    w.lvPages->Item(1)->setSelected(true);
    w.pane->lvPages_ItemClick(w.lvPages->Item(1));
    // Character code 1 is what Ctrl+A produces.
    int ctrlA = 1;
    w.pane->lvPages_KeyPress(ctrlA);
    QCOMPARE(w.lvPages->SelectedCount(), 5);
    si.menuAnswers.push_back(QStringLiteral("Remove from basket"));
    w.pane->lvPages_MouseUp(Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Five rows are selected but the stored count is still 1, so entry 0 is enabled. Removal goes
    // by the real selection and empties the basket.
    QVERIFY(w.mnuContext[0]->isEnabled());
    // The menu action is the window's to connect; the entry's handler removes the rows.
    w.pane->mnuContext_Click(5);
    QCOMPARE(w.lvPages->Count(), 0);
    QCOMPARE(w.sbMain->Panel(QStringLiteral("queue"))->Text(), QStringLiteral("0 file(s) in basket"));
}

void TestBasketHandlers::keysAndClicks()
{
    PaneWindow w(QStringLiteral("pane_keys"));
    w.fillFolder();
    w.lvFolder->selectAll();
    w.pane->cmdAddToQueue_Click();
    w.lvPages->setSelectedItem(w.lvPages->Item(2));
    w.pane->lvPages_ItemClick(w.lvPages->Item(2));
    QVERIFY(!w.flags.bSkipPreview);
    // Key code 40 is the down arrow: releasing it previews the row that is now current.
    w.pane->lvPages_KeyUp(40, Qt::NoModifier);
    QCOMPARE(w.host.calls, (QStringList{"show Holiday", "resize"}));
    // After the list has lost the focus, neither the up arrow (38) nor a left-button release may
    // load a preview. The recorded calls are cleared so that only those two events are judged.
    w.pane->lvPages_LostFocus();
    w.host.calls.clear();
    w.pane->lvPages_KeyUp(38, Qt::NoModifier);
    w.pane->lvPages_MouseUp(Qt::LeftButton, Qt::NoModifier, QPoint());
    QVERIFY(w.host.calls.isEmpty());
    // Delete removes the selected rows; with none selected nothing.
    w.lvPages->clearSelection();
    // Key code 46 is Delete.
    w.pane->lvPages_KeyUp(46, Qt::NoModifier);
    QCOMPARE(w.lvPages->Count(), 5);
    w.lvPages->Item(2)->setSelected(true);
    w.pane->lvPages_KeyUp(46, Qt::NoModifier);
    QCOMPARE(w.titles(), (QStringList{"a", "doc1", "doc2", "doc3"}));
    // A header click sorts: the first on the title column descends.
    w.pane->lvPages_ColumnClick(1);
    QCOMPARE(w.titles(), (QStringList{"doc3", "doc2", "doc1", "a"}));
}

void TestBasketHandlers::contextEntriesShowThenSave()
{
    PaneWindow w(QStringLiteral("pane_ctx"));
    w.fillFolder();
    w.lvFolder->selectAll();
    w.pane->cmdAddToQueue_Click();
    w.pane->mnuContext_Click(0);  // no current row: nothing to save
    QVERIFY(w.host.calls.isEmpty());
    w.lvPages->setSelectedItem(w.lvPages->Item(1));
    // The row's picture is not the one in the preview, so it is shown first and saved after that;
    // the order of the recorded calls is the point.
    w.pane->mnuContext_Click(1);
    QCOMPARE(w.host.calls, (QStringList{"show a", "resize", "save 1"}));
    w.host.calls.clear();
    // Gives the preview the row's own tag, as if its picture were already loaded. The entry then
    // goes straight to saving, with no second "show".
    w.ibMain.Tag = w.lvPages->Item(1)->Tag();
    w.pane->mnuContext_Click(2);
    QCOMPARE(w.host.calls, QStringList{"save 2"});
}

void TestBasketHandlers::saveAsMenuGoesThroughTheTwoRowRule()
{
    PaneWindow w(QStringLiteral("pane_saveas"));
    ScriptedInteraction si;
    // The basket is still empty, so the entry only reports. The single "multipage" call at the end
    // also shows that this first try never reached the host.
    w.pane->mnuSaveAs_Click(1);
    QCOMPARE(si.messagePrompts(), QStringList{"You need at least 2 images in the basket to use this feature!"});
    w.fillFolder();
    // The rule counts basket rows, not files: one file of three pages gives three rows and passes
    // the minimum of two.
    w.lvFolder->Item(3)->setSelected(true);  // one file, three pages
    w.pane->cmdAddToQueue_Click();
    w.pane->mnuSaveAs_Click(1);
    QCOMPARE(w.host.calls, QStringList{"multipage"});
}

VT_QTEST_MAIN(TestBasketHandlers)
#include "BasketHandlers_test.moc"
