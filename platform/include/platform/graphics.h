#pragma once
// EGA/VGA registers (sequencer, graphics controller, attribute controller, CRT start), the
// video BIOS services, and the drawing library on top of the planes.
// (Skeleton: the graphics unit fills this in.)

namespace pc {

class Machine;

class Graphics {
 public:
  explicit Graphics(Machine& m);

 private:
  Machine& m_;
};

}  // namespace pc
