// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// A local date and time to the millisecond. DayOfWeek counts from 0 = Sunday;
// UtcOffsetMinutes is how far the local time runs ahead of UTC.
struct TPDFDateTime {
    int Year = 2000;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 6;
    int UtcOffsetMinutes = 0;
};

// The information dictionary's values. Producer is fixed at construction.
class TPDFDocInfo {
public:
    explicit TPDFDocInfo(const TPDFDateTime& CreationDate) : CreationDate(CreationDate) {}

    const std::string& Producer() const { return Producer_; }
    const std::string& Keywords() const { return Keywords_; }
    void SetKeywords(const std::string& Value) { Keywords_ = Value; }
    const std::string& Title() const { return Title_; }
    void SetTitle(const std::string& Value) { Title_ = Value; }
    const std::string& Creator() const { return Creator_; }
    void SetCreator(const std::string& Value) { Creator_ = Value; }
    const std::string& Author() const { return Author_; }
    void SetAuthor(const std::string& Value) { Author_ = Value; }
    const std::string& Subject() const { return Subject_; }
    void SetSubject(const std::string& Value) { Subject_ = Value; }

    // Object number of the dictionary; 0 until it is written.
    int ObjNum = 0;
    TPDFDateTime CreationDate;

private:
    std::string Producer_ = "Vellora Converter 2.x";
    std::string Keywords_ = "Vellora Converter 2.0";
    std::string Title_ = "Vellora Converter";
    std::string Creator_ = "Vellora Converter program";
    std::string Author_ = "Windows 9x/NT/2000/XP User";
    std::string Subject_ = "None";
};

} // namespace vellora
