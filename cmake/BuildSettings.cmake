# Settings of the build: service hosts, keys and identifiers. They end up in one generated
# header (data/BuildSettings.h) so that no key or host is written anywhere else in the code.
# Override any of them at configure time, e.g. -DTARNWICK_WEB_SERVICE_HOST=api.example.org.

# One cache entry of text; refuses values that cannot stand inside a C++ string literal.
function(tarnwick_setting name default description)
    set(${name} "${default}" CACHE STRING "${description}")
    set(_value "${${name}}")
    # The values go into C++ string literals as they stand.
    if(_value MATCHES "[\"\\\\]" OR _value MATCHES "[\n\r]")
        message(FATAL_ERROR "${name} may not contain quotes, backslashes or line breaks")
    endif()
    if(_value STREQUAL "")
        message(FATAL_ERROR "${name} may not be empty")
    endif()
    if(NOT "${default}" STREQUAL "${_value}")
        message(STATUS "Build setting ${name} differs from the default")
    endif()
endfunction()

function(tarnwick_require_length name min max)
    string(LENGTH "${${name}}" _len)
    if(_len LESS ${min} OR _len GREATER ${max})
        if(min EQUAL max)
            message(FATAL_ERROR "${name} must be exactly ${min} characters long")
        else()
            message(FATAL_ERROR "${name} must be ${min} to ${max} characters long")
        endif()
    endif()
endfunction()

# Hosts (names only, no scheme or path).
tarnwick_setting(TARNWICK_WEB_SERVICE_HOST "api.tarnwick.example" "Host of the game's web service")
tarnwick_setting(TARNWICK_GRAPH_SERVICE_HOST "graph.social.example"
                 "Host of the social network's graph service (token check, avatars)")
tarnwick_setting(TARNWICK_PICTURE_HOST "avatars.store.example"
                 "Host of the account pictures of the platform's store")

tarnwick_setting(TARNWICK_APP_ID "20" "Application id sent to the web service")

# Keys. The model files, the local save and the web service must agree on theirs, so the
# defaults are the values the game has always used.
set(_tarnwick_default_value_key "rb5wkq9hzdcy")
tarnwick_setting(TARNWICK_VALUE_KEY "${_tarnwick_default_value_key}"
                 "Key of the model files and the sealed values")
tarnwick_setting(TARNWICK_PAYLOAD_KEY "Kd8QwZpR3mVbNcXe6TyHsJuLg2AoFiPr"
                 "Key of the web-service request payloads")
tarnwick_setting(TARNWICK_USER_DATA_KEY "9b0e47ad3c58f61e2d7a90b4c3e85f17"
                 "Key of the user-data request payloads")
# Longer keys would be cut to 32 bytes without a word; better to refuse them here.
tarnwick_require_length(TARNWICK_VALUE_KEY 1 32)
tarnwick_require_length(TARNWICK_PAYLOAD_KEY 1 32)
tarnwick_require_length(TARNWICK_USER_DATA_KEY 1 32)

# The local-save key is this prefix plus four characters of the device id (or the fallback).
tarnwick_setting(TARNWICK_LOCAL_SAVE_KEY_PREFIX "q7Lm2xVa" "First 8 characters of the local-save key")
tarnwick_setting(TARNWICK_LOCAL_SAVE_KEY_FALLBACK "t3Rw"
                 "Last 4 characters of the local-save key when the device id is unknown")
tarnwick_require_length(TARNWICK_LOCAL_SAVE_KEY_PREFIX 8 8)
tarnwick_require_length(TARNWICK_LOCAL_SAVE_KEY_FALLBACK 4 4)

# Ad identifiers, used when the configuration and ad models give none.
tarnwick_setting(TARNWICK_ADS_APP_ID "tarnwick-ads-app" "Ad account id")
tarnwick_setting(TARNWICK_ADS_BANNER_ID "tarnwick-banner-home" "Banner ad unit of the home menu")
tarnwick_setting(TARNWICK_ADS_FULLSCREEN_ID "tarnwick-fullscreen-result"
                 "Full-screen ad unit of the result screens")
tarnwick_setting(TARNWICK_ANALYTICS_ACCOUNT "tarnwick-analytics" "Analytics account")
# The ad network that plays rewarded videos; empty (the default) for none. May be empty, so it
# is not a tarnwick_setting.
set(TARNWICK_AD_NETWORK "" CACHE STRING "Ad network of the rewarded videos (empty: none)")
if(TARNWICK_AD_NETWORK MATCHES "[\"\\\\\n\r]")
    message(FATAL_ERROR "TARNWICK_AD_NETWORK may not contain quotes, backslashes or line breaks")
endif()

# Known-answer tests of the value key only hold for the default key.
if(TARNWICK_VALUE_KEY STREQUAL _tarnwick_default_value_key)
    set(TARNWICK_VALUE_KEY_IS_DEFAULT 1)
else()
    set(TARNWICK_VALUE_KEY_IS_DEFAULT 0)
endif()

set(TARNWICK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/data/BuildSettings.h.in
               ${TARNWICK_GENERATED_DIR}/data/BuildSettings.h @ONLY)
