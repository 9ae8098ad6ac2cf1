#pragma once

#include <QString>

namespace tarnwick {

// Makes `copy` equal to `text`, appending only what was added when `text` goes on from `copy` (an
// answer while it streams), and copying it anew otherwise; true when `copy` changed. `copy` never
// takes `text`'s string: a QString appended to while another holds the same string is first copied
// whole, so holding it would cost the owner of a growing text a copy of all of it at every append.
bool followText(QString& copy, const QString& text);

} // namespace tarnwick
