# The engine (source/dsp) as a library of its own, morsello_dsp, which sees nothing of the
# plug-in around it: its own folder and the framework's audio basics (juce_audio_basics and the
# juce_core it stands on) are the only headers on its include path, so an include of the
# processor, the recipes, the editor or any other framework module fails to compile.
#
# The framework's objects come from morsello_framework, which compiles every module once. The
# library hands it on to whatever links the engine (INTERFACE) without using it itself, because
# its usage requirements would put every module's headers on the engine's path; the framework's
# definitions and flags are taken over one by one instead, so that the engine sees the same class
# layouts as everything else.
#
# Included from the top-level CMakeLists.txt after the warning flags.

set (MORSELLO_DSP_DIR "${PROJECT_SOURCE_DIR}/source/dsp")
file (GLOB MORSELLO_DSP_SOURCES CONFIGURE_DEPENDS "${MORSELLO_DSP_DIR}/*.cpp" "${MORSELLO_DSP_DIR}/*.h")

# Vectorised maths (Debian's header-only xsimd): one kernel file per instruction set, each
# compiled for its set; source/dsp/VectorMath.cpp picks one at start-up for the processor.
# The headers are reached through a link in the build tree, so that a cross compiler sees them
# without the host's other headers.
find_path (MORSELLO_XSIMD_DIR xsimd/xsimd.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file (MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/xsimd-include")
file (CREATE_LINK "${MORSELLO_XSIMD_DIR}/xsimd" "${CMAKE_BINARY_DIR}/xsimd-include/xsimd" SYMBOLIC)
# The kinds' kernels (EffectMath*.cpp) are compiled the same way, one file per set.
# gcc's own AVX-512 intrinsics start some results from a deliberately undefined register, which
# its -Wuninitialized flags once the sanitizer builds' instrumentation changes the inlining.
foreach (layer IN ITEMS VectorMath EffectMath)
    set_property (SOURCE "${MORSELLO_DSP_DIR}/${layer}Avx2.cpp" APPEND PROPERTY COMPILE_OPTIONS -mavx2)
    set_property (SOURCE "${MORSELLO_DSP_DIR}/${layer}Avx512.cpp" APPEND PROPERTY COMPILE_OPTIONS -mavx512f -Wno-uninitialized)
endforeach()
# xsimd reduces a sine's argument beyond about 823,550 with a classic routine that shifts
# negative integers left (`__ieee754_rem_pio2`). The compilers define that shift (two's
# complement), but the undefined-behaviour sanitizer reports it, and the wavefold reaches it when
# given input far beyond any signal. The report is left out for the kernel files alone; every
# other check stays on in them.
foreach (kernel IN ITEMS VectorMathSse2 VectorMathAvx2 VectorMathAvx512 EffectMathSse2 EffectMathAvx2 EffectMathAvx512)
    set_property (SOURCE "${MORSELLO_DSP_DIR}/${kernel}.cpp" APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=shift-base)
endforeach()

# The engine's headers as "dsp/...", from a folder that holds nothing else.
set (MORSELLO_DSP_INCLUDE "${CMAKE_BINARY_DIR}/dsp-include")
file (MAKE_DIRECTORY "${MORSELLO_DSP_INCLUDE}")
file (CREATE_LINK "${MORSELLO_DSP_DIR}" "${MORSELLO_DSP_INCLUDE}/dsp" SYMBOLIC)

# The two framework modules the engine may use, from a folder that holds nothing else.
get_target_property (morsello_juce_modules_dir juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
set (MORSELLO_DSP_FRAMEWORK_INCLUDE "${CMAKE_BINARY_DIR}/dsp-framework-include")
file (MAKE_DIRECTORY "${MORSELLO_DSP_FRAMEWORK_INCLUDE}")
foreach (module IN ITEMS juce_core juce_audio_basics)
    file (CREATE_LINK "${morsello_juce_modules_dir}/${module}" "${MORSELLO_DSP_FRAMEWORK_INCLUDE}/${module}" SYMBOLIC)
endforeach()

add_library (morsello_dsp STATIC ${MORSELLO_DSP_SOURCES})
set_target_properties (morsello_dsp PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

target_include_directories (morsello_dsp PUBLIC "${MORSELLO_DSP_INCLUDE}")
target_include_directories (morsello_dsp SYSTEM PRIVATE "${MORSELLO_DSP_FRAMEWORK_INCLUDE}" "${CMAKE_BINARY_DIR}/xsimd-include")

target_compile_definitions (morsello_dsp PRIVATE
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:juce::juce_audio_basics,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:morsello_framework,INTERFACE_COMPILE_DEFINITIONS>)
target_compile_options (morsello_dsp PRIVATE
    $<TARGET_PROPERTY:morsello_framework,INTERFACE_COMPILE_OPTIONS>
    ${MORSELLO_WARNING_FLAGS})
target_link_libraries (morsello_dsp
    PRIVATE juce::juce_recommended_config_flags
    INTERFACE morsello_framework)

target_link_libraries (Morsello PUBLIC morsello_dsp)
