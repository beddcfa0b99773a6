#pragma once

#include <string>

namespace vellora {

// A local date and time to the millisecond. DayOfWeek counts from 0 = Sunday.
struct TPDFDateTime {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 6;
};

// The information dictionary's values. Producer is fixed at construction.
class TPDFDocInfo {
public:
    explicit TPDFDocInfo(const TPDFDateTime& CreationDate) : CreationDate(CreationDate) {}

    const std::string& Producer() const { return FProducer; }
    const std::string& Keywords() const { return FKeywords; }
    void SetKeywords(const std::string& Value) { FKeywords = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    const std::string& Creator() const { return FCreator; }
    void SetCreator(const std::string& Value) { FCreator = Value; }
    const std::string& Author() const { return FAuthor; }
    void SetAuthor(const std::string& Value) { FAuthor = Value; }
    const std::string& Subject() const { return FSubject; }
    void SetSubject(const std::string& Value) { FSubject = Value; }

    // Object number of the dictionary; 0 until it is written.
    int ObjNum = 0;
    TPDFDateTime CreationDate;

private:
    std::string FProducer = "Vellora Converter 2.x";
    std::string FKeywords = "Vellora Converter 2.0";
    std::string FTitle = "Vellora Converter";
    std::string FCreator = "Vellora Converter program";
    std::string FAuthor = "Windows 9x/NT/2000/XP User";
    std::string FSubject = "None";
};

} // namespace vellora
