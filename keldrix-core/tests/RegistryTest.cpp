/*
 * Checks how a configuration is found and turned into a generator: the table of wire values, the
 * factory that picks a wire from dimensions and type, and the registry both rely on. The wire a
 * generator stands for is read from byte 8 of the buffer it writes. The registry is one shared
 * instance, so an entry added by a test stays for the tests that run after it in the same process.
 */
#include <gtest/gtest.h>

#include "api/KeldrixGeneratorFactory.hpp"
#include "api/KeldrixGeneratorRegistry.hpp"
#include "common/Header.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "TestSupport.hpp"

namespace {

using keldrix::core::api::ConfigType;
using keldrix::core::api::KeldrixGeneratorFactory;
using keldrix::core::api::KeldrixGeneratorRegistry;
using keldrix::core::api::KeldrixOptions;
using keldrix::core::common::ConfigParams;
using keldrix::core::common::ConfigWire;
using keldrix::core::common::lookupConfig;

TEST(Registry, HoldsTheConfigurationTable) {
  struct Row {
    std::uint8_t wire, dims, bitLength, nodeWidth, mWidth, precisionBits;
  };
  const Row rows[] = {{0x00, 1, 13, 8, 4, 7},   {0x01, 1, 16, 8, 4, 10}, {0x02, 1, 20, 8, 4, 14},
                      {0x10, 2, 10, 8, 3, 5},   {0x11, 2, 12, 10, 4, 6}, {0x20, 3, 10, 8, 3, 5},
                      {0x21, 3, 12, 10, 4, 6},  {0x30, 4, 10, 8, 3, 5},  {0x31, 4, 12, 10, 4, 6}};
  for (const auto& row : rows) {
    const auto params = lookupConfig(row.wire);
    // Stops the test here on a missing entry, since the lines below dereference the result. The
    // int conversion prints the wire as a number, not a character.
    ASSERT_TRUE(params) << int{row.wire};
    EXPECT_EQ(static_cast<std::uint8_t>(params->wire), row.wire);
    EXPECT_EQ(params->dims, row.dims);
    EXPECT_EQ(params->bit_length, row.bitLength);
    EXPECT_EQ(params->node_width, row.nodeWidth);
    EXPECT_EQ(params->m_width, row.mWidth);
    EXPECT_EQ(params->precision_bits, row.precisionBits);
    // A key is two bits plus the magnitude and precision bits: 2 + 4 + 7 = 13 for wire 0x00, and 2
    // + 3 + 5 = 10 for 0x10.
    EXPECT_EQ(params->bit_length, 2 + params->m_width + params->precision_bits);
  }
  // 0x03 is the first value after the three 1-D wires, and 0xFF lies beyond the whole table.
  EXPECT_FALSE(lookupConfig(std::uint8_t{0x03}));
  EXPECT_FALSE(lookupConfig(std::uint8_t{0xFF}));
}

TEST(Factory, ChoosesTheWireFromOptions) {
  const std::vector<double> values = {1.0, -2.0};
  const auto array = keldrix::test::view(values);
  struct Case {
    int dimensions;
    ConfigType type;
    int wire;
  };
  const Case cases[] = {{1, ConfigType::XP, 0x02}, {1, ConfigType::XT, 0x00}, {1, ConfigType::XF, 0x01},
                        {2, ConfigType::XP, 0x11}, {2, ConfigType::XF, 0x10}, {3, ConfigType::XP, 0x21},
                        {3, ConfigType::XF, 0x20}, {4, ConfigType::XP, 0x31}, {4, ConfigType::XF, 0x30}};
  for (const auto& c : cases) {
    KeldrixOptions options;
    options.dimensions = c.dimensions;
    options.type = c.type;
    // A generator wants one array per dimension; the same array is passed for each, as only the
    // wire byte matters here.
    const std::vector<const FPHArray*> arrays(static_cast<std::size_t>(c.dimensions), &array);
    const auto buffer = KeldrixGeneratorFactory::create(options)->generate(arrays, true);
    EXPECT_EQ(static_cast<std::uint8_t>(buffer[8]), c.wire);
  }
  // Default options mean one dimension and type XP, hence wire 0x02.
  EXPECT_EQ(static_cast<std::uint8_t>(KeldrixGeneratorFactory::create(KeldrixOptions{})->generate({&array}, true)[8]),
            0x02);
}

TEST(Factory, RefusesWhatItCannotServe) {
  // Calls create() without generate(), so the refusal has to come from choosing the configuration,
  // before data is involved. An empty result means nothing was refused.
  const auto refusal = [](int dimensions, ConfigType type) -> std::string {
    try {
      KeldrixGeneratorFactory::create(KeldrixOptions{dimensions, type, true});
    } catch (const std::invalid_argument& error) {
      return error.what();
    }
    return "";
  };
  EXPECT_EQ(refusal(2, ConfigType::XT), "Unsupported configuration type for 2D");
  // Values outside the enumerators must be refused too, not only XT where it has no generator.
  EXPECT_EQ(refusal(4, ConfigType{7}), "Unsupported configuration type for 4D");
  EXPECT_EQ(refusal(1, ConfigType{-1}), "Unsupported configuration type for 1D");
  EXPECT_EQ(refusal(0, ConfigType::XP), "Unsupported dimension or configuration");
  // XT has a generator in 1-D only, yet the message is the one for a bad dimension: the dimension
  // is judged before the type.
  EXPECT_EQ(refusal(5, ConfigType::XT), "Unsupported dimension or configuration");
  try {
    KeldrixGeneratorFactory::create(ConfigWire{0x13});
    FAIL();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "KeldrixGeneratorFactory: no generator registered for wire 0x13");
  }
  // For the same wire the registry returns an empty pointer where the factory throws, so direct
  // callers have to test the result.
  EXPECT_FALSE(KeldrixGeneratorRegistry::instance().create(ConfigWire{0x13}));
}

TEST(Registry, ASecondRegistrationReplacesTheFirst) {
  auto& registry = KeldrixGeneratorRegistry::instance();
  // A wire outside the table, so that replacing its entry leaves the real configurations alone.
  const ConfigWire wire{0x7E};
  registry.registerGenerator(wire, {wire, 1, 13, 8, 4, 7},
                             keldrix::core::api::makeGeneratorFactory<keldrix::core::schema::trie1d::Generator1DxT>());
  registry.registerGenerator(wire, {wire, 2, 12, 10, 4, 6},
                             keldrix::core::api::makeGeneratorFactory<keldrix::core::schema::trie2d::Generator2DxP>());
  EXPECT_EQ(lookupConfig(wire)->dims, 2);
  const std::vector<double> values = {1.0};
  const auto array = keldrix::test::view(values);
  // One array would suit the replaced 1-D generator; the refusal shows that the factory function
  // was replaced along with the parameters.
  EXPECT_THROW(registry.create(wire)->generate({&array}, true), std::invalid_argument);
  // The generator writes its own wire, 0x11, not the 0x7E it was registered under.
  EXPECT_EQ(registry.create(wire)->generate({&array, &array}, true)[8], 0x11);
}

TEST(Generators, RefuseNullArrays) {
  const auto generator = KeldrixGeneratorFactory::create(ConfigWire::Config_2D_Fast);
  const std::vector<double> values = {1.0};
  const auto array = keldrix::test::view(values);
  // The count is right here and one pointer is null; the next call has no null but one array too
  // few.
  EXPECT_THROW(generator->generate({&array, nullptr}, true), std::invalid_argument);
  EXPECT_THROW(generator->generate({&array}, true), std::invalid_argument);
}

}  // namespace
