// A stroke that runs off the beam area, drawn by a cartridge on the built-in
// system ROM: the vector picture shows it up to the edge, as the monitor
// does; the exact 320x240 picture drops it whole, as it always has.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/vector.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "hardware/machine.h"
#include "platform/headless.h"
#include "tools/asm/assembler.h"
#include "tools/cart/cart_header.h"

namespace {

// Every frame: a stroke from (0, 100) 127 units right, past the right edge
// (it ends at X 227 units, the area's edge is at 129), and a stroke from the
// centre 64 units left that stays on the area.
const char* edge_cart = R"(
                INCLUDE "afterglow.inc"
                ORG   $0000
                FCC   "GLOW"
                FCB   CART_FORMAT_1,EX_TABLE_VERSION
                FDB   start
                FDB   0,0,0,0
                FCC   "EDGE"
                FCB   0
start           JSR   ex_frame
                JSR   ex_begin
                LDD   #$0064
                JSR   ex_moveto
                LDA   #BRI_FULL
                JSR   ex_bright
                LDD   #$007F
                JSR   ex_draw
                JSR   ex_end
                JSR   ex_begin
                LDD   #$00C0
                JSR   ex_draw
                JSR   ex_end
                BRA   start
)";

std::vector<uint8_t> build(const char* source) {
    asm_options options;
    options.include_dirs = {std::string(AFTERGLOW_SOURCE_DIR) + "/kit"};
    const asm_result r = asm_assemble(source, "edge.asm", options);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    size_t end = 0;
    for (size_t a = 0; a < 0x8000; ++a)
        if (r.written[a]) end = a + 1;
    std::vector<uint8_t> image(r.memory.begin(), r.memory.begin() + static_cast<long>(end));
    std::string error;
    EXPECT_TRUE(cart_seal(image, error)) << error;
    return image;
}

TEST(VectorEdge, AStrokeOffTheAreaShowsUpToTheEdgeInTheVectorPictureOnly) {
    const std::vector<uint8_t> cart = build(edge_cart);
    ASSERT_TRUE(machine_insert_cartridge(cart.data(), cart.size()));
    headless_set_ticks(0);
    frontend_startup();
    for (int f = 0; f < 200; ++f) frontend_frame();

    // The vector picture at one pixel per 100 beam units: the area fills it.
    constexpr int W = 330, H = 410;
    std::vector<uint32_t> v(static_cast<size_t>(W) * H);
    vector_options options;
    options.glow = false;
    vector_render(v.data(), W, H, W, options);
    const int row = 205;  // the centre's row
    auto lit = [&](int x) { return (v[static_cast<size_t>(row) * W + x] & 0xFF) > 0; };
    // The stroke that stays on the area, from X 82 to 165 (8,192 beam units left of the centre).
    EXPECT_TRUE(lit(100) && lit(150));
    // The one that leaves it: from X 293 (100 units of 128 right of the
    // centre) to the right edge, every pixel lit.
    for (int x = 296; x < W; ++x) EXPECT_TRUE(lit(x)) << "column " << x;
    EXPECT_FALSE(lit(180) || lit(280)) << "nothing between the strokes";

    // The exact picture draws the stroke on the area and drops the other.
    const uint16_t* screen = frontend_surface();
    auto exact_lit = [&](int x) {
        bool any = false;
        for (int y = 118; y <= 122; ++y) any |= screen[y * 320 + x] != 0;
        return any;
    };
    // The area is columns 0-194 at 170 beam units a pixel: the stroke on it
    // spans columns 48-97, the dropped one would span 172-194.
    EXPECT_TRUE(exact_lit(60) && exact_lit(90));
    for (int x = 170; x < 200; ++x) EXPECT_FALSE(exact_lit(x)) << "column " << x;
    machine_remove_cartridge();
}

}  // namespace
