#pragma once
// Child programs: a DOS-style command line run and waited for, and the interactive shell
// inside the text screen. (Skeleton: the process unit fills this in.)

namespace pc {

class Machine;

class Process {
 public:
  explicit Process(Machine& m);

 private:
  Machine& m_;
};

}  // namespace pc
