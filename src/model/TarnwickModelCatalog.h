#pragma once

#include "model/TarnwickModel.h"

#include <QString>

#include <map>

namespace tarnwick {

struct TarnwickModelMetadata {
    QString displayName;
    QString shortLabel;
    QString tooltip;
    bool supportsExtendedPromptCacheRetention = false;

    friend bool operator==(const TarnwickModelMetadata&, const TarnwickModelMetadata&) = default;
};

// The fixed table of the models a user can choose, generated at build time from ModelCatalog.tsv.
class TarnwickModelCatalog {
public:
    TarnwickModelCatalog() = delete;

    // One row for every model.
    static const std::map<TarnwickModel, TarnwickModelMetadata>& metadataByModel();
    static const TarnwickModelMetadata& metadata(TarnwickModel model);
};

} // namespace tarnwick
