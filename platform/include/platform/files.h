#pragma once
// DOS files in the current directory. (Skeleton: the files unit fills this in.)

namespace pc {

class Machine;

class Files {
 public:
  explicit Files(Machine& m);

 private:
  Machine& m_;
};

}  // namespace pc
