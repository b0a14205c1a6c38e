// Array elements that are views into a kept text: reading, writing, copying and releasing them.
// Run under AddressSanitizer, a view left pointing into a released text fails here.
#include <gtest/gtest.h>

#include <string>

#include "script/element_list.h"

namespace rova {
namespace {

// A text long enough to be kept whole: lines "line0" ... "lineN-1" joined by '\n'.
std::string lines_text(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += '\n';
        text += "line" + std::to_string(i);
    }
    return text;
}

// store_pieces splits the text at the separator, starting from the given index, and returns the
// piece count. For a text this long the list keeps the text once and each element is a view into
// it.
TEST(ElementList, PiecesAreViewsIntoOneKeptText) {
    ElementList list;
    EXPECT_EQ(list.store_pieces(0, lines_text(2000), '\n'), 2000u);
    ASSERT_EQ(list.size(), 2000u);
    EXPECT_EQ(list.kept_texts(), 1u);
    EXPECT_TRUE(list[5].is_view());
    EXPECT_EQ(list[0], "line0");
    EXPECT_EQ(list[1999], "line1999");
}

// The leading separator and the two trailing ones give empty pieces at both ends: 1000 lines plus
// 3 empties make 1003. The last empty piece is not a view.
TEST(ElementList, EmptyPiecesAndSeparatorsAtTheEnds) {
    ElementList list;
    std::string text = "\n" + lines_text(1000) + "\n\n";
    EXPECT_EQ(list.store_pieces(0, std::move(text), '\n'), 1003u);
    EXPECT_EQ(list[0], "");
    EXPECT_EQ(list[1], "line0");
    EXPECT_EQ(list[1001], "");
    EXPECT_EQ(list[1002], "");
    EXPECT_FALSE(list[1002].is_view());
}

// A short text is copied into the elements, so no text is kept; the empty field between the two
// commas still counts as a piece.
TEST(ElementList, SmallTextsAreCopied) {
    ElementList list;
    list.store_pieces(0, "a,b,,c", ',');
    EXPECT_EQ(list.kept_texts(), 0u);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3], "c");
    EXPECT_EQ(list[2], "");
}

// Assigning to a view element gives that element its own bytes and leaves the kept text and its
// neighbouring views unchanged.
TEST(ElementList, WritingAViewLeavesTheTextAndTheOtherLinesAlone) {
    ElementList list;
    list.store_pieces(0, lines_text(2000), '\n');
    list[3].assign("a longer line than before");
    EXPECT_FALSE(list[3].is_view());
    EXPECT_EQ(list[3], "a longer line than before");
    EXPECT_EQ(list[4], "line4");
    // A value taken from another element of the same list.
    list[6].assign(list[7].view());
    EXPECT_EQ(list[6], "line7");
}

// After the resize no view points into the kept text any more, so it is released, and the
// surviving element holds an owned copy.
TEST(ElementList, ShrinkingReleasesTextsNoLongerShown) {
    ElementList list;
    list.store_pieces(0, lines_text(2000), '\n');
    list.resize(1);
    EXPECT_EQ(list.kept_texts(), 0u);
    EXPECT_EQ(list[0], "line0");
    EXPECT_FALSE(list[0].is_view());
}

// Storing over the same range releases the text the old views pointed into, so only one text stays
// kept; appending at size() keeps both texts.
TEST(ElementList, ALaterLoadReleasesTheTextItReplaced) {
    ElementList list;
    list.store_pieces(0, lines_text(2000), '\n');
    list.store_pieces(0, lines_text(2000), '\n');
    EXPECT_EQ(list.kept_texts(), 1u);
    EXPECT_EQ(list[1234], "line1234");
    // Appending keeps both: each is wholly shown.
    list.store_pieces(list.size(), lines_text(2000), '\n');
    EXPECT_EQ(list.kept_texts(), 2u);
    EXPECT_EQ(list[3999], "line1999");
}

// Copying the list or one element turns views into owned bytes. Both stay readable after the
// source list and its kept text are destroyed at the end of the block.
TEST(ElementList, CopiesOwnTheirBytes) {
    ElementList copy;
    ElementText one;
    {
        ElementList list;
        list.store_pieces(0, lines_text(2000), '\n');
        copy = list;
        one = list[10];
    }
    EXPECT_EQ(copy.kept_texts(), 0u);
    EXPECT_FALSE(copy[10].is_view());
    EXPECT_EQ(copy[10], "line10");
    EXPECT_EQ(one, "line10");
}

// A move carries the kept text along with its views, so they still point at live bytes.
TEST(ElementList, MovedListsKeepTheirViews) {
    ElementList list;
    list.store_pieces(0, lines_text(2000), '\n');
    ElementList moved(std::move(list));
    EXPECT_EQ(moved.kept_texts(), 1u);
    EXPECT_EQ(moved[42], "line42");
}

// Inserting at index 1 and then erasing index 0 shifts view elements within the list, and each
// must still read its own line afterwards.
TEST(ElementList, InsertAndEraseShiftViews) {
    ElementList list;
    list.store_pieces(0, lines_text(2000), '\n');
    list.insert(list.begin() + 1, "new");
    list.erase(list.begin());
    EXPECT_EQ(list[0], "new");
    EXPECT_EQ(list[1], "line1");
    EXPECT_EQ(list.size(), 2000u);
}

} // namespace
} // namespace rova
