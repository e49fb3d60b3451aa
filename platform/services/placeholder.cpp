// filled in by the settings and services work
