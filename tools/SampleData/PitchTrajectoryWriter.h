#pragma once
// The sample pitch-trajectory files of the master data: one row per sample
// pitch type (ids 301-340), eight curve points each, in both files (the
// second mirrors the sideways break). The same bytes on every run.
#include <string>

// The bytes of file 1 or 2.
std::string SamplePitchTrajectoryFile(int fileNumber);
// Writes both files into the master-data folder; false when one cannot be
// written.
bool WritePitchTrajectoryFiles(const char* masterDataFolder);
