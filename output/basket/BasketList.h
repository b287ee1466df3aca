#pragma once
// General list-view routines of the basket, also used by the file list and the metadata lists: the
// column sort, the move of dragged rows and the removal of the selected rows with their thumbnails.
#include <QPoint>

class ListView;
class ImageList;

// A click on the column the list is sorted by reverses the order; a click on another column sorts by it
// ascending. The list stays sorted from then on (rows added later take their sorted place). column is
// the 1-based header index. Errors are cleared and ignored.
void subSortListViewByColumn(ListView& list, int column);

// Moves the selected rows of the list to the row at pos (the list's coordinates): before a target above
// the current row, after a target at or below it, keeping their order. Moved rows keep their title, load
// path, thumbnail, every sub-item (sub-items 1 to subItemCount and whatever the row holds beyond them,
// such as a basket row's description) and end selected; every row's key is its load path again.
// Without a target or a current row only the drop highlight is cleared.
void subMoveDraggedItems(ListView& list, QPoint pos, int subItemCount);

// Removes the selected rows and their thumbnails (when a thumbnail list is given); the remaining rows keep
// their own thumbnails. Errors are reported as "subDeleteSelectedItems" and end the routine.
void subDeleteSelectedItems(ListView& list, ImageList* thumbnails);
