# The module from the source tree; the library from VEKEZ4_LIBRARY (CTest sets
# it to the build's libvekez4) or, by hand, from build/gcc.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
