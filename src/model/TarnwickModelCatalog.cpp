/*
 * Looks up a model's metadata; a model without a row throws std::out_of_range.
 */
#include "model/TarnwickModelCatalog.h"

namespace tarnwick {

const TarnwickModelMetadata& TarnwickModelCatalog::metadata(TarnwickModel model)
{
    return metadataByModel().at(model);
}

} // namespace tarnwick
