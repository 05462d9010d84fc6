// Writes one of the sample pages to a file, for the browser test:
//   html_page_sample example|escaping|large PAGE
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "html_page_samples.h"

// Exits with 2 when the arguments are wrong and 1 when the page can't be written, so a caller can
// tell the two apart.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: html_page_sample example|escaping|large PAGE\n";
    return 2;
  }
  const std::string_view kind = argv[1];
  vorndal::SamplePage page;
  if (kind == "example") {
    page = vorndal::example_page();
  } else if (kind == "escaping") {
    page = vorndal::escaping_page();
  } else if (kind == "large") {
    page = vorndal::large_page(40000);
  } else {
    std::cerr << "html_page_sample: no sample page '" << kind << "'\n";
    return 2;
  }
  // Opened only after the kind is known, so a mistyped kind leaves an existing PAGE untouched.
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << vorndal::page_text(page);
  // Closing writes out what is still buffered, so the check below also catches a failure of that
  // last write.
  file.close();
  if (!file) {
    std::cerr << "html_page_sample: " << argv[2] << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  return 0;
}
