// Page buffers are kept for the next page only while scanning goes on, a kept buffer is handed out again
// for a page of its size (with the new page's pixels, not the old), and stopping frees what is kept.
#include "platform/sane/PageBuffers.h"
#include <gtest/gtest.h>

TEST(PageBuffers, KeptWhileScanningAndFreedAfter)
{
    pagebuffers::keep(true);
    const uchar* first = nullptr;
    {
        QImage page = pagebuffers::picture(2480, 700, QImage::Format_RGB888);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.bytesPerLine(), 2480 * 3);
        page.fill(Qt::red);
        first = page.constBits();
    }
    EXPECT_EQ(pagebuffers::keptCount(), 1);
    {
        QImage other = pagebuffers::picture(100, 100, QImage::Format_Grayscale8);  // another size
        EXPECT_NE(other.constBits(), first);
        QImage again = pagebuffers::picture(2480, 700, QImage::Format_RGB888);
        EXPECT_EQ(again.constBits(), first);
        EXPECT_EQ(pagebuffers::keptCount(), 0);
        // A copy of the page shares it; writing into the page does not reach the copy.
        QImage shared = again;
        again.fill(Qt::blue);
        EXPECT_NE(shared.pixel(5, 5), again.pixel(5, 5));
    }
    EXPECT_EQ(pagebuffers::keptCount(), 2);
    pagebuffers::keep(false);
    EXPECT_EQ(pagebuffers::keptCount(), 0);
    {
        QImage late = pagebuffers::picture(2480, 700, QImage::Format_RGB888);
    }
    EXPECT_EQ(pagebuffers::keptCount(), 0);  // not scanning: given back to the system at once
}
