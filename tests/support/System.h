#pragma once

#include <string>
#include <vector>

// What the tests ask of the operating system, on POSIX systems and on Windows alike: a fresh folder,
// the environment, the programs beside the tests, and who may read a file.
namespace test_system {

// A new, empty folder under the system's temporary folder, its name `prefix` and a random number.
std::string makeTemporaryFolder(const std::string& prefix);

void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

// The folder of the running test program, where the build puts the tools too.
std::string programFolder();

// Runs the program (named without ".exe") with the arguments, each passed as it stands, its standard
// input read from the file `input` and its output written to the files `output` and `errors`; its exit
// status, -1 when it did not exit by itself.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& input, const std::string& output, const std::string& errors);

// Runs the program with the arguments as one command line (paths without spaces), its output
// discarded; its exit status, -1 when it did not exit by itself.
int runQuietly(const std::string& program, const std::string& arguments);

// Leaves the file to its owner alone (mode 0600; on Windows an access list of the owner only).
void makePrivate(const std::string& path);
// Lets everybody read the file (mode 0644; on Windows the owner and Everyone).
void makeReadableByOthers(const std::string& path);

} // namespace test_system
