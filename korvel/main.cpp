#include "platform/machine.h"

int main() {
  return pc::run([](pc::Machine&) { return 0; });
}
