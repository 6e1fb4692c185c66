"""Resources shipped with tessaly (bundled fonts under ``fonts/``)."""
