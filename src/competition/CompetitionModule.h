#pragma once

namespace tavrel {

// Joins the competitor activity (F6) and competitor products ("4.
// Competition") screens to the program.
void registerCompetitionScreens();

} // namespace tavrel
