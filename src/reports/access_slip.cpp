/*
 * Builds the Word slip holding a student's name, group, login and password, then saves it to a
 * given file or to a new report file, which may be opened.
 */
#include "reports/access_slip.h"

#include "reports/report_files.h"

TWordWriter AccessSlipDocument(const TAccessSlip& slip) {
  TWordWriter writer;
  writer.AddParagraph(TWordParagraph{{TWordRun{"Доступ к программе дистанционного обучения", true, -1}}, 32, true});
  writer.AddParagraph("Студент: " + slip.Student);
  writer.AddParagraph("Группа: " + slip.Group);
  writer.AddParagraph("");
  writer.AddParagraph("Логин: " + slip.Login, true, 28);
  writer.AddParagraph("Пароль: " + slip.Password, true, 28);
  writer.AddParagraph("");
  writer.AddParagraph("Храните пароль в тайне. Если он забыт, центр выдаст новый.");
  return writer;
}

std::string ReportAccessSlip(const TAccessSlip& slip, TReportDelivery delivery) {
  const TWordWriter writer = AccessSlipDocument(slip);
  // An explicit OutFile is written as is, with no naming and no opening.
  if (!delivery.OutFile.empty()) {
    writer.Save(delivery.OutFile);
    return delivery.OutFile;
  }
  // A title is made from the student only when the caller left the default one.
  if (delivery.Title == TReportDelivery().Title) delivery.Title = "Доступ " + slip.Student;
  const std::string path = SaveNewReport(delivery, ".docx", [&writer](const std::string& file) { writer.Save(file); });
  if (delivery.Show) {
    // A caller's Opener replaces XdgOpen; when opening fails, the path is reported through Message
    // if one is set.
    const bool opened = delivery.Opener ? delivery.Opener(path) : XdgOpen(path);
    if (!opened && delivery.Message)
      delivery.Message(TReportNote::Information, "Отчет", "Отчет сохранен в файле\r" + path);
  }
  return path;
}
