# One place for the flags every target of ours shares.
add_library(tapewell_settings INTERFACE)
target_compile_features(tapewell_settings INTERFACE cxx_std_20)
target_compile_options(tapewell_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Wshadow=local
    -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
target_compile_definitions(tapewell_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_URL_CAST_FROM_STRING
    QT_STRICT_ITERATORS)

option(TAPEWELL_WERROR "Treat warnings as errors" ON)
if(TAPEWELL_WERROR)
    target_compile_options(tapewell_settings INTERFACE -Werror)
endif()

# address = AddressSanitizer with UndefinedBehaviorSanitizer; thread = ThreadSanitizer.
set(TAPEWELL_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE TAPEWELL_SANITIZE PROPERTY STRINGS "" address thread)
if(TAPEWELL_SANITIZE STREQUAL "address")
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(TAPEWELL_SANITIZE STREQUAL "thread")
    set(sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT TAPEWELL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TAPEWELL_SANITIZE must be empty, address or thread")
endif()
if(sanitize_flags)
    target_compile_options(tapewell_settings INTERFACE ${sanitize_flags})
    target_link_options(tapewell_settings INTERFACE ${sanitize_flags})
endif()
