/*
 * Checks the list control on its own, both through its 1-based item interface and through the Qt
 * model, views and header beneath it. Many tests change one side and read the other, because the
 * two must agree on order, widths, selection and text. Sorting is driven by a helper that applies
 * the program's column-click rule. Input is simulated with key clicks and hand-built drag events,
 * and signal spies or connected lambdas record what reaches the host.
 */
#include "platform/listview/ListView.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ErrorOf.h"
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

namespace {
// Reads the texts by index, so a comparison checks the row order as well as the contents.
QStringList texts(const ListView& lv)
{
    QStringList out;
    for (int i = 1; i <= lv.Count(); ++i)
        out << lv.Item(i)->Text();
    return out;
}
// The column-click rule of the program's lists: same column toggles, another one sorts ascending.
void clickColumn(ListView& lv, int column)
{
    // Columns count from 1 but the sort key counts from 0, so column 2 belongs to key 1.
    if (column == lv.SortKey() + 1)
        lv.setSortOrder(lv.SortOrder() == lvw::lvwAscending ? lvw::lvwDescending : lvw::lvwAscending);
    else {
        lv.setSortOrder(lvw::lvwAscending);
        lv.setSortKey(column - 1);
    }
    // Set last, when key and order are already final; the first click also turns sorting on.
    lv.setSorted(true);
}
}

// Each slot builds its own list, so no rows, selection or sort state pass from one test to the
// next.
class TestListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysIndexesAndErrors()
    {
        ListView lv;
        ListItem* a = lv.Add(0, "a", "Alpha");
        ListItem* c = lv.Add(0, "c", "Gamma");
        // Index 0 appends, while 2 inserts before the present second row and moves "Gamma" to 3.
        ListItem* b = lv.Add(2, "b", "Beta");
        QCOMPARE(texts(lv), QStringList({"Alpha", "Beta", "Gamma"}));
        QCOMPARE(a->Index(), 1);
        QCOMPARE(b->Index(), 2);
        QCOMPARE(c->Index(), 3);
        QCOMPARE(lv.Item("b"), b);
        // 35602 is the error for a repeated key, whether it comes from adding a row or from
        // renaming one. 35600 answers an index out of range and 35601 an unknown key.
        QCOMPARE(errorOf([&] { lv.Add(0, "b", "again"); }), 35602);
        QCOMPARE(lv.Count(), 3);  // the failed add left nothing behind
        QCOMPARE(errorOf([&] { b->setKey("a"); }), 35602);
        QCOMPARE(errorOf([&] { lv.Item(0); }), 35600);
        QCOMPARE(errorOf([&] { lv.Item(4); }), 35600);
        QCOMPARE(errorOf([&] { lv.Item("zz"); }), 35601);
        QCOMPARE(errorOf([&] { lv.Add(5); }), 35600);
        lv.Add(0, "", "no key 1");
        lv.Add(0, "", "no key 2");  // empty keys repeat freely
        // Item pointers stay valid when rows above them go: b keeps its object and now reports
        // index 1.
        lv.Remove(1);
        QCOMPARE(b->Index(), 1);
        // find answers an unknown key with null, where Item raises an error.
        QVERIFY(lv.find("a") == nullptr);
        lv.Add(0, "a", "Alpha again");  // the key is free once its row is gone
        lv.Remove("c");
        QCOMPARE(texts(lv), QStringList({"Beta", "no key 1", "no key 2", "Alpha again"}));
    }

    void subItemsTagsAndColumns()
    {
        ListView lv;
        QCOMPARE(lv.AddColumn("File Name", 120), 1);
        QCOMPARE(lv.AddColumn("Size", 60, Qt::AlignRight), 2);
        ListItem* it = lv.Add(0, "k", "pic.jpg");
        // Sub-item 1 is the second column, since the first one shows the item's own text. It
        // therefore sits in model column 1.
        it->setSubItem(1, "1.50KB");
        it->setTag("/tmp/pic.jpg");
        QCOMPARE(it->SubItem(1), QString("1.50KB"));
        // Reading a sub-item that was never set gives an empty string, not an error.
        QCOMPARE(it->SubItem(3), QString());
        QCOMPARE(it->Tag(), QString("/tmp/pic.jpg"));
        QCOMPARE(lv.model()->data(lv.model()->index(0, 1)).toString(), QString("1.50KB"));
        QCOMPARE(lv.model()->headerData(1, Qt::Horizontal).toString(), QString("Size"));
        QCOMPARE(lv.ColumnWidth(1), 120);
        // The header counts sections from 0, so section 1 is the column that ColumnWidth calls 2.
        QCOMPARE(lv.reportView()->header()->sectionSize(1), 60);
        lv.setColumnWidth(2, 90);
        QCOMPARE(lv.reportView()->header()->sectionSize(1), 90);
        lv.reportView()->header()->resizeSection(0, 150);  // the user drags the header
        QCOMPARE(lv.ColumnWidth(1), 150);
        QSignalSpy click(&lv, &ListView::ColumnClick);
        // Emitted by hand in place of a mouse click; section 1 must reach the host as column 2.
        Q_EMIT lv.reportView()->header()->sectionClicked(1);
        QCOMPARE(click.count(), 1);
        QCOMPARE(click.at(0).at(0).toInt(), 2);
    }

    void sortToggleAndSortedInsert()
    {
        ListView lv;
        lv.AddColumn("Name");
        lv.AddColumn("Size");
        const char* rows[][2] = {{"b.jpg", "10"}, {"A.jpg", "9"}, {"c.jpg", "100"}};
        for (auto& r : rows)
            lv.Add(0, r[0], r[0])->setSubItem(1, r[1]);
        // The sort key starts at 0, so a click on column 1 counts as a repeated click and flips
        // the initial ascending order.
        clickColumn(lv, 1);  // first click on the first column: descending
        QCOMPARE(texts(lv), QStringList({"c.jpg", "b.jpg", "A.jpg"}));
        clickColumn(lv, 1);
        QCOMPARE(texts(lv), QStringList({"A.jpg", "b.jpg", "c.jpg"}));  // case does not matter
        clickColumn(lv, 2);                                             // another column: ascending, compared as text
        QCOMPARE(lv.SortOrder(), lvw::lvwAscending);
        QCOMPARE(texts(lv), QStringList({"b.jpg", "c.jpg", "A.jpg"}));  // "10" < "100" < "9"
        // A row added later takes its sorted place, also when its sort text comes after the Add.
        ListItem* d = lv.Add(0, "d.jpg", "d.jpg");
        // The row was sorted in while this text was still empty. Setting it must move the row
        // again: as text, "5" lies between "100" and "9", which gives index 3.
        d->setSubItem(1, "5");
        QCOMPARE(texts(lv), QStringList({"b.jpg", "c.jpg", "d.jpg", "A.jpg"}));
        QCOMPARE(d->Index(), 3);
        QCOMPARE(lv.Item("A.jpg")->Index(), 4);
    }

    void bothViewsShowTheSameRowsAndSelectionSurvives()
    {
        // The two lists use different picture sizes under one key, so the size of a returned
        // pixmap tells which list it came from.
        ImageList small(QSize(16, 16)), large(QSize(48, 40));
        QPixmap red(16, 16), blue(48, 40);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        small.Add("pic", red);
        large.Add("pic", blue);
        QCOMPARE(errorOf([&] { small.Add("pic", red); }), 35602);
        ListView lv;
        lv.setSmallIcons(&small);
        lv.setIcons(&large);
        lv.AddColumn("Name");
        for (int i = 1; i <= 5; ++i)
            lv.Add(0, QString("k%1").arg(i), QString("Row %1").arg(i), "pic", "pic");
        lv.resize(300, 200);
        lv.show();
        // One model and one selection model serve both views, which is why switching views loses
        // neither rows nor selection.
        QCOMPARE(lv.reportView()->model(), lv.iconView()->model());
        QCOMPARE(lv.reportView()->selectionModel(), lv.iconView()->selectionModel());
        lv.Item(2)->setSelected(true);
        lv.Item(4)->setSelected(true);
        // Clears the current row only; both selected rows stay selected.
        lv.setSelectedItem(nullptr);
        QCOMPARE(lv.SelectedCount(), 2);
        lv.setView(lvw::lvwIcon);
        QVERIFY(lv.iconView()->isVisible());
        QVERIFY(!lv.reportView()->isVisible());
        QCOMPARE(lv.iconView()->iconSize(), QSize(48, 40));
        QCOMPARE(lv.SelectedItems(), QList<ListItem*>({lv.Item(2), lv.Item(4)}));
        // The icon view shows the large picture, the report view the small one.
        const QPixmap shown = lv.model()->data(lv.model()->index(0, 0), Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(shown.size(), QSize(48, 40));
        // A valid rectangle for each row shows that the icon view has laid all five out.
        for (int r = 0; r < 5; ++r)
            QVERIFY(lv.iconView()->visualRect(lv.model()->index(r, 0)).isValid());
        // Selected while the icon view is showing, then counted in the report view, so the
        // selection is carried in this direction as well.
        lv.Item(5)->setSelected(true);
        lv.setView(lvw::lvwReport);
        QCOMPARE(lv.SelectedCount(), 3);
        QCOMPARE(lv.model()->data(lv.model()->index(0, 0), Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
    }

    void selectedItemIsTheCurrentRow()
    {
        ListView lv;
        for (int i = 1; i <= 3; ++i)
            lv.Add(0, QString::number(i), QString::number(i));
        QVERIFY(lv.SelectedItem() == nullptr);
        lv.setSelectedItem(lv.Item(3));
        // Selecting a row doesn't make it the current one: row 3 stays current, and both rows
        // count as selected.
        lv.Item(1)->setSelected(true);
        QCOMPARE(lv.SelectedItem(), lv.Item(3));
        QCOMPARE(lv.SelectedCount(), 2);
        lv.setMultiSelect(false);
        // With multiple selection off, selecting a row replaces the earlier selection.
        lv.Item(2)->setSelected(true);
        QCOMPARE(lv.SelectedItems(), QList<ListItem*>({lv.Item(2)}));
        lv.selectAll();
        lv.Remove(2);
        QCOMPARE(lv.Item(2)->Text(), QString("3"));
    }

    void fullRowSelectKeepsOtherStyles()
    {
        ListView lv;
        lv.setExtendedStyle(lvw::lvsGridLines);
        lv.setFullRowSelect(true);
        // The styles are bits in one value, so switching full-row selection on or off must leave
        // the grid lines bit alone.
        QCOMPARE(lv.extendedStyle(), unsigned(lvw::lvsGridLines | lvw::lvsFullRowSelect));
        lv.setFullRowSelect(false);
        QCOMPARE(lv.extendedStyle(), unsigned(lvw::lvsGridLines));
    }

    void hitTestDragAndDrop()
    {
        ListView lv;
        lv.AddColumn("Name", 200);
        for (int i = 1; i <= 3; ++i)
            lv.Add(0, QString("k%1").arg(i), QString("Row %1").arg(i));
        lv.setDragEnabled(true);
        lv.setDropEnabled(true);
        lv.resize(250, 200);
        lv.show();
        // Row rectangles and hit tests depend on the final layout, so the window has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&lv));
        const QRect r2 = lv.reportView()->visualRect(lv.model()->index(1, 0));
        // visualRect answers in viewport coordinates, while HitTest takes a point relative to the
        // list, so the header and frame offsets have to be added.
        const QPoint inList = lv.reportView()->viewport()->mapTo(&lv, r2.center());
        QCOMPARE(lv.HitTest(inList), lv.Item(2));
        QVERIFY(lv.HitTest(QPoint(5, 195)) == nullptr);  // below the last row

        lv.Item(1)->setSelected(true);
        lv.Item(3)->setSelected(true);
        // mimeData passes ownership to the caller. The object must outlive the events below, which
        // hold only a pointer to it. Its data is the keys of the dragged rows, joined by newlines.
        std::unique_ptr<QMimeData> md(lv.model()->mimeData(lv.selectionModel()->selectedIndexes()));
        QCOMPARE(QString::fromUtf8(md->data(ListView::mimeType())), QString("k1\nk3"));
        QCOMPARE(lv.model()->supportedDragActions(), Qt::CopyAction);  // never a move that deletes rows

        QSignalSpy over(&lv, &ListView::OLEDragOver), dropped(&lv, &ListView::OLEDragDrop);
        QWidget* vp = lv.reportView()->viewport();
        // The events go straight to the viewport in the order a real drag would send them: enter,
        // move, drop.
        QDragEnterEvent enter(r2.center(), Qt::CopyAction, md.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent moveEv(r2.center(), Qt::CopyAction, md.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &moveEv);
        QDropEvent drop(QPointF(r2.center()), Qt::CopyAction, md.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &drop);
        // Enter and move together give one OLEDragOver signal.
        QCOMPARE(over.count(), 1);
        QCOMPARE(dropped.count(), 1);
        // The drop point was sent in viewport coordinates and must arrive in list coordinates,
        // ready for HitTest.
        QCOMPARE(dropped.at(0).at(0).toPoint(), inList);
        QCOMPARE(lv.Count(), 3);  // the list itself changes nothing on a drop

        // Data without the list's own type is refused at the enter event.
        QMimeData foreign;
        foreign.setText("x");
        QDragEnterEvent enter2(r2.center(), Qt::CopyAction, &foreign, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter2);
        QVERIFY(!enter2.isAccepted());

        lv.setDropHighlight(lv.Item(2));
        QVERIFY(lv.model()->data(lv.model()->index(1, 0), Qt::BackgroundRole).isValid());
        // Removing the highlighted row must also clear the highlight, or it would refer to an item
        // that is gone.
        lv.Remove(2);
        QVERIFY(lv.DropHighlight() == nullptr);
    }

    void keysReachTheHost()
    {
        ListView lv;
        lv.Add(0, "a", "a");
        lv.show();
        QSignalSpy up(&lv, &ListView::KeyUp);
        // No key code is -1, so a press that never arrives can't pass the check.
        int seen = -1;
        connect(&lv, &ListView::KeyPress, this, [&](int& k) { seen = k; });
        // The keys go to the inner view, yet the signals must come from the list. Ctrl+A arrives
        // as control character 1, and Delete is reported on release as 46 instead of Qt's own key
        // value.
        QTest::keyClick(lv.reportView(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(seen, 1);
        QTest::keyClick(lv.reportView(), Qt::Key_Delete);
        QCOMPARE(up.last().at(0).toInt(), 46);
    }

    void labelEditChangesText()
    {
        ListView lv;
        lv.Add(0, "a", "old");
        lv.setSelectedItem(lv.Item(1));
        QSignalSpy after(&lv, &ListView::AfterLabelEdit);
        // Writes through the model with the edit role, the way an in-place editor commits its
        // text, so both the new text and the signal are tested without opening an editor.
        QVERIFY(lv.model()->setData(lv.model()->index(0, 0), "new", Qt::EditRole));
        QCOMPARE(lv.Item(1)->Text(), QString("new"));
        QCOMPARE(after.count(), 1);
    }
};

VT_QTEST_MAIN(TestListView)
#include "listview_test.moc"
