#pragma once

namespace zk46 {

class Tterminal_screen;
struct Tprint_job;

// What the terminal's two print commands take: the 24 rows of the screen, or
// the lines the window shows.
enum class terminal_print_rows { screen, visible_area };

// Prints the rows on pages of the open job: each row's 80 characters in a
// fixed font with cells 10 points high, half an inch in from the top left, a
// frame with rounded corners around them and the time of printing below it.
// Rows that do not fit on a page go on to the next one.
void print_terminal_rows(Tprint_job& job, const Tterminal_screen& screen, terminal_print_rows rows);

// "P&rint Screen" and "Pr&int Visible Area": the print dialog, then the rows
// go to the printer under the job title "<program> Terminal". False when the
// dialog was cancelled or the print failed (the user has been told why).
bool print_terminal(Tprint_job& job, const Tterminal_screen& screen, terminal_print_rows rows);

}  // namespace zk46
