#pragma once

#include <QPixmap>

namespace tavrel {

// The product logo, drawn so that it is sharp at any size.
QPixmap tavrelLogo(int size);

} // namespace tavrel
