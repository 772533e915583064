// Printing of the active network view: the view's picture drawn again at
// the printer's resolution (one logical unit is still 1/100 inch) on white
// paper. Where no printer exists, the page goes to a PDF file.
//
//   QPrinter& printer = ConsolePrinter();
//   if (ChoosePrintTarget(printer, frame) && !PrintView(*view, printer))
//     tell(kPrintFailedText);
#pragma once

class CLogicView;
class QPrinter;
class QWidget;

// The printer that Print Setup adjusts and Print uses (one for the run).
QPrinter& ConsolePrinter();
// Prints the view on one page. False when the printer cannot start or a
// PDF file cannot be written whole (a missing folder, a full disk); a PDF
// file printed over is then left as it was.
bool PrintView(const CLogicView& view, QPrinter& printer);
// What the Print command tells the operator when PrintView fails.
constexpr const char* kPrintFailedText = "Failed to start print job.";
// The Print command's choice of where the page goes: the print dialog, or,
// with no printer on the machine, a PDF file chosen by the operator. False
// when the operator cancelled.
bool ChoosePrintTarget(QPrinter& printer, QWidget* parent);
// The Print Setup command: the page set-up dialog of the console's printer.
void RunPrintSetup(QWidget* parent);
