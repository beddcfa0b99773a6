// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ConverterRun.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {

// Runs the converter on copies of the office fixtures in a folder of the test's own.
class FixtureConversion : public ::testing::Test {
protected:
    // Converts Fixture with Args (the command first) into Name in the test's folder,
    // expecting success and a PDF qpdf finds nothing wrong with; the path of the PDF.
    std::string Convert(const std::string& Fixture, const std::string& Name, std::vector<std::string> Args) {
        namespace fs = std::filesystem;
        const std::string Source = Dir_.File(fs::path(Fixture).filename().string());
        if (!fs::exists(Source)) fs::copy_file(OfficeFixtures + Fixture, Source);
        const std::string Target = Dir_.File(Name);
        Args.insert(Args.begin() + 1, Source);
        Args.insert(Args.end(), {"-o", Target, "--yes"});
        fs::create_directories(Dir_.File("tmp"));
        ConverterRun Run;
        Run.Args = Args;
        Run.Env = {"TMPDIR=" + Dir_.File("tmp")};
        Run.Folder = Dir_.Path().string();
        const ConverterResult R = RunConverter(Run);
        EXPECT_EQ(R.Exit, 0) << R.Err;
        EXPECT_EQ(QpdfProblems(Dir_, Target), "");
        return Target;
    }

    TempDir Dir_;
};

} // namespace vellora::test
