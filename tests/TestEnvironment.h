// TestEnvironment: the few C library calls the tests need that POSIX and Windows spell differently.
#pragma once

#include <cstdlib>
#include <ctime>

/// Sets the environment variable `name` to `value` for this process.
inline void SetEnvironment(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

/// Removes the environment variable `name` from this process.
inline void UnsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

/// Normalises `fields`, taken as UTC, and fills in the weekday and the day of the year.
inline void NormaliseUtc(std::tm& fields)
{
#ifdef _WIN32
    _mkgmtime(&fields);
#else
    timegm(&fields);
#endif
}
