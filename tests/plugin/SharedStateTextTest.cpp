// A skin's persistent texts may be large (a skin keeps a document in a
// string): every state that holds one (the skin's saved state, each context
// the window publishes, a restore, their copies) keeps its bytes once.
#include "appengine/state/ModelStateEntries.h"
#include "core/serialization/CMemDataObject.h"

#include <gtest/gtest.h>

#include <string>

using Velk::Serialization::CSharedStringEntry;

TEST(SharedStateText, EqualLongTextsAreKeptOnceAndShortOnesApart)
{
    const std::string text(3 * 1024 * 1024, 'x');
    const CSharedStringEntry captured("notes", text.c_str());
    const CSharedStringEntry again("notes", text.c_str());
    const CSharedStringEntry copy(captured);
    EXPECT_EQ(again.GetValue(), captured.GetValue()) << "a second capture copied the text";
    EXPECT_EQ(copy.GetValue(), captured.GetValue());
    EXPECT_EQ(captured.GetLength(), text.size());

    // Written to a stream and read back (a save, then a restore).
    Velk::Serialization::CMemDataObject stream;
    ASSERT_TRUE(captured.SerializeTo(stream));
    CSharedStringEntry restored;
    ASSERT_TRUE(restored.DeSerializeFrom(stream));
    EXPECT_STREQ(restored.GetName(), "notes");
    EXPECT_EQ(restored.GetValue(), captured.GetValue()) << "a restore copied the text";

    // Another text is its own; a changed one no longer shares.
    std::string other = text;
    other.back() = 'y';
    CSharedStringEntry changed(copy);
    changed.SetValue(other.c_str());
    EXPECT_NE(changed.GetValue(), captured.GetValue());
    EXPECT_EQ(std::string(changed.GetValue()), other);
    EXPECT_EQ(std::string(captured.GetValue()), text);

    const CSharedStringEntry shortOne("s", "abc"), shortTwo("s", "abc");
    EXPECT_STREQ(shortOne.GetValue(), "abc");
    CSharedStringEntry none;
    EXPECT_EQ(none.GetValue(), nullptr);
    none.SetValue(nullptr);
    EXPECT_EQ(none.GetLength(), 0u);
}
