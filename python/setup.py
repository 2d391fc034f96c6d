"""The parts pyproject.toml cannot say: the batch helper (_batch.c, loaded by
ctypes, so it needs no Python headers and links nothing) and, when
VEKEZ4_LIBDIR is set, the library's directory written into the package."""
import os

from setuptools import Extension, setup
from setuptools.command.build_py import build_py


class BuildPy(build_py):
    def run(self):
        super().run()
        libdir = os.environ.get("VEKEZ4_LIBDIR")
        if libdir:
            with open(os.path.join(self.build_lib, "vekez4", "_install.py"), "w") as f:
                f.write("# Written by setup.py: where the library lies.\nLIBDIR = %r\n" % os.path.abspath(libdir))


setup(ext_modules=[Extension("vekez4.libvekez4batch", ["vekez4/_batch.c"], extra_compile_args=["-std=c99"])],
      cmdclass={"build_py": BuildPy})
