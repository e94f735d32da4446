// Keeps the library non-empty while its units arrive.
