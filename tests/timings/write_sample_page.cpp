// Writes the timings page of the tests' fixed timeline to the file named by its argument, for
// the test that opens it in a browser.

#include <fstream>
#include <iostream>

#include "driver/timings_page.h"
#include "kit/sample_timeline.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_sample_page FILE\n";
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << vexor::TimingsPageText(kit::SampleTimeline());
  return file.good() ? 0 : 1;
}
