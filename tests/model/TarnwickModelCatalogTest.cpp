/*
 * Pins the list of models, the texts they are stored under and the metadata shown for them. The
 * stored text must match exactly, since another case or a trailing blank yields no model.
 */
#include "model/TarnwickModelCatalog.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

TEST(TarnwickModel, RawValuesAndOrder)
{
    EXPECT_EQ(allCases<TarnwickModel>(), (std::array {TarnwickModel::gpt54Mini, TarnwickModel::gpt55}));
    EXPECT_EQ(rawValue(TarnwickModel::gpt54Mini), u"gpt-5.4-mini"_s);
    EXPECT_EQ(rawValue(TarnwickModel::gpt55), u"gpt-5.5"_s);
    EXPECT_EQ(fromRawValue<TarnwickModel>(u"gpt-5.5"), TarnwickModel::gpt55);
    EXPECT_EQ(fromRawValue<TarnwickModel>(u"GPT-5.5"), std::nullopt) << "the display name is no raw value";
    EXPECT_EQ(fromRawValue<TarnwickModel>(u"gpt-5.5 "), std::nullopt);
}

TEST(TarnwickModelCatalog, HoldsTheGeneratedTable)
{
    // Equal sizes show that the table has as many entries as the enum has models; the two lookups
    // below then compare whole records.
    EXPECT_EQ(TarnwickModelCatalog::metadataByModel().size(), allCases<TarnwickModel>().size());
    EXPECT_EQ(TarnwickModelCatalog::metadata(TarnwickModel::gpt54Mini),
        (TarnwickModelMetadata {u"GPT-5.4 Mini"_s, u"Fast"_s, u"Faster and cheaper for everyday questions."_s, false}));
    EXPECT_EQ(TarnwickModelCatalog::metadata(TarnwickModel::gpt55),
        (TarnwickModelMetadata {u"GPT-5.5"_s, u"Quality"_s, u"Best for complicated questions."_s, true}));
}

} // namespace
} // namespace tarnwick
