#include "ViewPrinter.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "FileText.h"

#include "CLogicView.h"

QPrinter& ConsolePrinter()
{
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

namespace {

bool PaintPage(const CLogicView& view, QPrinter& printer)
{
  QPainter painter;
  if (!painter.begin(&printer))
    return false;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const LogicalMapping mapping{static_cast<double>(printer.resolution()),
                               static_cast<double>(printer.resolution())};
  view.PaintTo(painter, page.size(), mapping, true);
  return painter.end();
}

}  // namespace

bool PrintView(const CLogicView& view, QPrinter& printer)
{
  const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  if (target.isEmpty())
    return PaintPage(view, printer);
  // The printer writes its file as it goes: the PDF is made whole in a
  // folder of its own and then written over the chosen file as every file
  // written over is, so that a full disk leaves an earlier print whole.
  QTemporaryDir scratch;
  if (!scratch.isValid())
    return false;
  const QString whole = scratch.filePath("print.pdf");
  printer.setOutputFileName(whole);
  const bool painted = PaintPage(view, printer);
  printer.setOutputFileName(target);
  return painted && ReplaceFileCopy(whole.toStdString(), target.toStdString());
}

namespace {
bool HasPrinter()
{
  return !QPrinterInfo::availablePrinterNames().isEmpty();
}
}  // namespace

bool ChoosePrintTarget(QPrinter& printer, QWidget* parent)
{
  if (HasPrinter()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  const QString file = QFileDialog::getSaveFileName(parent, "Print", "view.pdf", "PDF files (*.pdf)");
  if (file.isEmpty())
    return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  return true;
}

void RunPrintSetup(QWidget* parent)
{
  QPageSetupDialog dialog(&ConsolePrinter(), parent);
  dialog.exec();
}
