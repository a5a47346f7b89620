#pragma once

#include "SourceConfig.h"

#include <QtGlobal>

namespace koru42 {

// The failures of reading a programme guide, each a finished sentence for the user.
ImportException guideNotXmltv();             // garbage, or a document that is no guide
ImportException guideIsWebPage();            // an HTML page instead of the guide
ImportException guideTruncated();            // a compressed guide that breaks off
ImportException guideDamaged();              // compressed data that cannot be unpacked
ImportException guideTooLarge(qint64 limit); // more plain bytes than the limit (bomb, endless answer)

} // namespace koru42
