// The EGA/VGA register model: write and read modes, latches, bit mask, map mask, palette
// and start address, and the video BIOS answers for each adapter.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

pc::Config config(pc::Adapter a = pc::Adapter::kVga) {
  pc::Config c;
  c.sound = false;
  c.adapter = a;
  return c;
}

struct VgaTest : ::testing::Test {
  pc::Machine m{config()};
  pc::Video& v = m.video();
  pc::Vga& g = v.vga();
  void SetUp() override { v.set_mode(0x10); }
  // Puts one byte into each plane at `off` directly.
  void fill(uint16_t off, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    v.vram()[off] = uint32_t(p0) | uint32_t(p1) << 8 | uint32_t(p2) << 16 | uint32_t(p3) << 24;
  }
  uint8_t plane(int p, uint16_t off) const { return v.plane_byte(p, off); }
};

TEST_F(VgaTest, WriteMode0SetResetThroughTheBitMaskKeepsLatchedBits) {
  fill(100, 0xF0, 0x0F, 0xAA, 0x55);
  g.set_gc(0, 0x05);  // set/reset colour 5: planes 0 and 2
  g.set_gc(1, 0x0F);
  g.set_gc(8, 0x3C);
  g.read(100);
  g.write(100, 0x00);              // the CPU byte does not matter with set/reset on every plane
  EXPECT_EQ(plane(0, 100), 0xFC);  // F0 | 3C
  EXPECT_EQ(plane(1, 100), 0x03);  // 0F & ~3C
  EXPECT_EQ(plane(2, 100), 0xBE);
  EXPECT_EQ(plane(3, 100), 0x41);
}

TEST_F(VgaTest, WriteMode0WithoutALatchReadUsesTheLastLatchedByte) {
  fill(10, 0xFF, 0xFF, 0xFF, 0xFF);
  fill(20, 0x00, 0x00, 0x00, 0x00);
  g.read(10);
  g.set_gc(8, 0x0F);
  g.write(20, 0x00);  // unmasked bits come from the latches of offset 10, not offset 20
  for (int p = 0; p < 4; ++p) EXPECT_EQ(plane(p, 20), 0xF0) << p;
}

TEST_F(VgaTest, WriteMode0RotateAndFunctions) {
  struct Case {
    uint8_t rotate_func, cpu, latched, want;
  } cases[] = {
      {0x00, 0x81, 0xF0, 0x81},  // replace
      {0x02, 0x81, 0xF0, 0x60},  // rotate right by 2: 81 -> 60
      {0x08, 0x3C, 0xF0, 0x30},  // AND
      {0x10, 0x3C, 0xF0, 0xFC},  // OR
      {0x18, 0x3C, 0xF0, 0xCC},  // XOR
      {0x19, 0x78, 0xF0, 0xCC},  // rotate 1 then XOR: 78 -> 3C
  };
  for (const Case& c : cases) {
    fill(0, c.latched, c.latched, c.latched, c.latched);
    g.set_gc(3, c.rotate_func);
    g.read(0);
    g.write(0, c.cpu);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(plane(p, 0), c.want) << int(c.rotate_func);
  }
}

TEST_F(VgaTest, WriteMode1CopiesAllFourPlanesFromTheLatches) {
  fill(5, 0x12, 0x34, 0x56, 0x78);
  g.set_gc(5, 0x01);
  g.set_gc(8, 0x00);  // the bit mask does not apply in write mode 1
  g.read(5);
  g.write(900, 0xEE);
  EXPECT_EQ(v.vram()[900], v.vram()[5]);
}

TEST_F(VgaTest, WriteModes2And3) {
  fill(0, 0x00, 0xFF, 0x00, 0xFF);
  g.set_gc(5, 0x02);
  g.set_gc(8, 0xF0);
  g.read(0);
  g.write(0, 0x03);  // colour 3 on the masked pixels
  EXPECT_EQ(plane(0, 0), 0xF0);
  EXPECT_EQ(plane(1, 0), 0xFF);
  EXPECT_EQ(plane(2, 0), 0x00);
  EXPECT_EQ(plane(3, 0), 0x0F);

  fill(1, 0x00, 0x00, 0x00, 0x00);
  g.set_gc(5, 0x03);
  g.set_gc(0, 0x09);
  g.set_gc(8, 0x3C);
  g.read(1);
  g.write(1, 0x0F);  // mask = CPU byte & bit mask = 0C
  EXPECT_EQ(plane(0, 1), 0x0C);
  EXPECT_EQ(plane(1, 1), 0x00);
  EXPECT_EQ(plane(3, 1), 0x0C);
}

TEST_F(VgaTest, MapMaskLimitsTheWrittenPlanes) {
  g.set_seq(2, 0x0A);
  g.write(7, 0xFF);
  EXPECT_EQ(plane(0, 7), 0x00);
  EXPECT_EQ(plane(1, 7), 0xFF);
  EXPECT_EQ(plane(2, 7), 0x00);
  EXPECT_EQ(plane(3, 7), 0xFF);
}

TEST_F(VgaTest, ReadModes) {
  fill(3, 0x11, 0x22, 0x44, 0x88);
  for (int p = 0; p < 4; ++p) {
    g.set_gc(4, uint8_t(p));
    EXPECT_EQ(g.read(3), uint8_t(0x11 << p));
  }
  // Read mode 1: bits whose colour equals the compare colour (planes 0..3 = 1,0,0,0).
  fill(4, 0xF0, 0x30, 0x00, 0x00);
  g.set_gc(5, 0x08);
  g.set_gc(2, 0x01);
  EXPECT_EQ(g.read(4), 0xC0);
  g.set_gc(7, 0x01);  // only plane 0 counts
  EXPECT_EQ(g.read(4), 0xF0);
}

TEST_F(VgaTest, PaletteFlipChangesTheShownColoursNotTheMemory) {
  pc::Bus& bus = m.bus();
  // Pixel 0 has colour 4 (plane 2), pixel 1 colour 1.
  fill(0, 0x40, 0x00, 0x80, 0x00);
  std::vector<uint32_t> before(v.vram(), v.vram() + 100);
  pc::Frame f;
  v.render(f, true);
  EXPECT_EQ(f.pixels[0], pc::Video::ega_rgb(0x04));
  uint64_t gen = v.generation();
  bus.in(0x3DA);  // flip-flop to index
  bus.out(0x3C0, 0x04);
  bus.out(0x3C0, 0x3F);  // entry 4 -> white
  bus.out(0x3C0, 0x01);
  bus.out(0x3C0, 0x00);  // entry 1 -> black
  bus.out(0x3C0, 0x20);
  v.render(f, true);
  EXPECT_EQ(f.pixels[0], pc::Video::ega_rgb(0x3F));
  EXPECT_EQ(f.pixels[1], 0u);
  EXPECT_GT(v.generation(), gen);
  EXPECT_EQ(std::vector<uint32_t>(v.vram(), v.vram() + 100), before);
  // With the display-on bit set the palette is closed to the CPU.
  bus.in(0x3DA);
  bus.out(0x3C0, 0x24);
  bus.out(0x3C0, 0x01);
  EXPECT_EQ(v.palette(4), 0x3F);
}

TEST_F(VgaTest, StartAddressPicksTheShownPage) {
  v.vram()[0x8000] = 0x80;  // page 1, pixel (0,0) colour 1
  EXPECT_EQ(v.pixel_at(0, 0), 0);
  m.bus().out(0x3D4, 0x0C);
  m.bus().out(0x3D5, 0x80);
  m.bus().out(0x3D4, 0x0D);
  m.bus().out(0x3D5, 0x00);
  EXPECT_EQ(v.display_start(), 0x8000);
  EXPECT_EQ(v.pixel_at(0, 0), 1);
  EXPECT_EQ(v.display_page(), 1);
}

TEST_F(VgaTest, DisplayMemoryWindowGoesThroughTheRegisters) {
  m.bus().out(0x3C4, 0x02);
  m.bus().out(0x3C5, 0x04);  // plane 2 only
  uint64_t gen = v.generation();
  m.bus().poke(0xA000, 0x0010, 0xAA);
  EXPECT_GT(v.generation(), gen);
  EXPECT_EQ(plane(2, 0x10), 0xAA);
  EXPECT_EQ(plane(0, 0x10), 0x00);
  m.bus().out(0x3CE, 0x04);
  m.bus().out(0x3CF, 0x02);
  EXPECT_EQ(m.bus().peek(0xA000, 0x0010), 0xAA);
}

TEST_F(VgaTest, DacEntriesGiveTheColourOfPaletteValues) {
  m.bus().out(0x3C8, 0x01);
  for (uint8_t c : {uint8_t(63), uint8_t(32), uint8_t(0)}) m.bus().out(0x3C9, c);
  m.bus().out(0x3C7, 0x01);
  EXPECT_EQ(m.bus().in(0x3C9), 63);
  EXPECT_EQ(m.bus().in(0x3C9), 32);
  fill(0, 0x80, 0, 0, 0);  // colour 1 -> palette 01h -> DAC entry 1
  pc::Frame f;
  v.render(f, true);
  EXPECT_EQ(f.pixels[0], 0xFF8200u);
}

TEST(VideoBios, AnswersTheAdapterChecksAsTheAdapterWould) {
  struct Case {
    pc::Adapter adapter;
    bool combination;  // AX=1A00h supported
    uint16_t ega_bx;   // after AH=12h BL=10h with BH preset to FFh
  } cases[] = {
      {pc::Adapter::kVga, true, 0x0003},
      {pc::Adapter::kEga, false, 0x0003},
      {pc::Adapter::kEga64k, false, 0x0000},
      {pc::Adapter::kNone, false, 0xFF10},
  };
  for (const Case& c : cases) {
    pc::Machine m(config(c.adapter));
    pc::VideoRegs r;
    r.ax = 0x1A00;
    m.graphics().int10(r);
    EXPECT_EQ((r.ax & 0xFF) == 0x1A, c.combination) << int(c.adapter);
    if (c.combination) {
      EXPECT_EQ(r.bx & 0xFF, 0x08);
    }
    r = {};
    r.ax = 0x1200;
    r.bx = 0xFF10;
    m.graphics().int10(r);
    EXPECT_EQ(r.bx, c.ega_bx) << int(c.adapter);
  }
}

TEST(VideoBios, ModeSetAndPixelsFollowTheAdapter) {
  pc::Machine ega(config(pc::Adapter::kEga));
  pc::VideoRegs r;
  r.ax = 0x0012;  // no 640x480 on the EGA: ignored
  ega.graphics().int10(r);
  EXPECT_EQ(ega.video().mode(), 3);
  r.ax = 0x0010;
  ega.graphics().int10(r);
  EXPECT_EQ(ega.video().mode(), 0x10);
  r = {0x0C0D, 0x0100, 13, 7};  // colour 13 at (13, 7) on page 1
  ega.graphics().int10(r);
  EXPECT_EQ(ega.video().pixel_at(13, 7), 0);
  ega.video().set_display_page(1);
  EXPECT_EQ(ega.video().pixel_at(13, 7), 13);
  r = {0x0D00, 0x0100, 13, 7};
  ega.graphics().int10(r);
  EXPECT_EQ(r.ax & 0xFF, 13);
  r = {0x0C8D, 0x0100, 13, 7};  // XOR 13 clears it again
  ega.graphics().int10(r);
  EXPECT_EQ(ega.video().pixel_at(13, 7), 0);

  EXPECT_EQ(ega.graphics().open(), 0);
  EXPECT_EQ(ega.video().mode(), 0x10);
  EXPECT_EQ(ega.graphics().open(0x12), pc::Graphics::kModeNotSupported);
  pc::Machine none(config(pc::Adapter::kNone));
  EXPECT_EQ(none.graphics().open(), pc::Graphics::kNoAdapter);
}

}  // namespace
