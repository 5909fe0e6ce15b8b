#pragma once

namespace tavrel {

// Joins the attachments screen (F7) to the program.
void registerAttachmentScreens();

} // namespace tavrel
