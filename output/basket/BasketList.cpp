/*
 * Reorders and thins out the rows of a list view: sorting by a column, moving the selection to a
 * drop point, and deleting it. A move inserts copies, removes the originals and then rebuilds the
 * keys from the tags. A delete detaches the thumbnail list while rows and pictures go, then binds
 * it again and reassigns the icons.
 */
#include "output/basket/BasketList.h"
#include "core/ErrorTrap.h"
#include "platform/listview/ListView.h"
#include <algorithm>

void subSortListViewByColumn(ListView& list, int column)
{
    ignoringErrors([&] {
        // Columns count from 1 and sort keys from 0, so a click on column 3 reverses the order
        // when the key is 2.
        if (column == list.SortKey() + 1) {
            list.setSortOrder(list.SortOrder() == lvw::lvwAscending ? lvw::lvwDescending : lvw::lvwAscending);
        } else {
            list.setSortOrder(lvw::lvwAscending);
            list.setSortKey(column - 1);
        }
        list.setSorted(true);
    });
}

void subMoveDraggedItems(ListView& list, QPoint pos, int subItemCount)
{
    ListItem* target = list.HitTest(pos);
    ListItem* current = list.currentItem();
    if (!target || !current) {
        list.setDropHighlight(nullptr);
        return;
    }
    // With the current row at 5, a target at 2 gives position 2, before it; with the current row
    // at 2, a target at 5 gives 6, after it.
    const int insertAt = target->Index() < current->Index() ? target->Index() : target->Index() + 1;
    list.setDropHighlight(nullptr);

    struct Moved {
        QString text, tag;
        QStringList subItems;
        ListItem* original;
    };
    std::vector<Moved> moved;
    for (ListItem* row : list.SelectedItems()) {
        Moved m{row->Text(), row->Tag(), {}, row};
        const int n = std::max(subItemCount, row->SubItemCount());
        for (int i = 1; i <= n; ++i)
            m.subItems << row->SubItem(i);
        moved.push_back(m);
    }
    if (moved.empty())
        return;

    std::vector<ListItem*> inserted;
    // Inserting backwards at one fixed position keeps the order: for A and B at 2, B goes in first
    // and A then pushes it to 3.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        // The key stays empty for now, because the original row still holds the same path.
        ListItem* row = list.Add(std::min(insertAt, list.Count() + 1), {}, it->text, {}, it->tag);
        row->setTag(it->tag);
        for (int i = 0; i < it->subItems.size(); ++i)
            row->setSubItem(i + 1, it->subItems[i]);
        inserted.push_back(row);
    }
    // The originals, last first, wherever the inserted rows moved them.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        list.Remove(it->original->Index());
    list.clearSelection();
    for (ListItem* row : inserted)
        row->setSelected(true);
    for (int i = 1; i <= list.Count(); ++i)
        list.Item(i)->setKey(list.Item(i)->Tag());
}

void subDeleteSelectedItems(ListView& list, ImageList* thumbnails)
{
    runTrappedSub(QStringLiteral("subDeleteSelectedItems"), [&](ErrorTrap& t) {
        t.step(1);
        if (list.Count() == 0)
            return;
        t.step(2);
        std::vector<int> positions;
        for (ListItem* row : list.SelectedItems())
            positions.push_back(row->Index());
        std::sort(positions.begin(), positions.end());
        t.step(3);
        ImageList* bound = list.SmallIcons();
        if (thumbnails)
            list.setSmallIcons(nullptr);
        t.step(4);
        for (size_t j = 0; j < positions.size(); ++j) {
            // Each removal shifts later rows up by one: for positions 2 and 4, the second row is
            // found at 4 - 1 = 3. This needs the ascending sort above.
            ListItem* row = list.Item(positions[j] - int(j));
            if (thumbnails && thumbnails->Exists(row->Key()))
                thumbnails->Remove(row->Key());
            list.Remove(row->Index());
        }
        t.step(5);
        if (thumbnails) {
            list.setSmallIcons(bound ? bound : thumbnails);
            for (const QString& key : thumbnails->Keys())
                if (ListItem* row = list.find(key))
                    row->setSmallIcon(key);
        }
    });
}
