"""The reflection generator: reads reflected C++ headers and writes their generated code."""
