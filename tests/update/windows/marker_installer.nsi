; A real 64-bit Windows installer for the update test: run silently, it
; installs nothing and writes one marker file, at the path the environment
; variable WATTMERE_TEST_INSTALLER_MARKER names, with its own path in it.
; Built with: makensis -XTarget amd64-unicode -DOUTFILE=... marker_installer.nsi
Name "Wattmere update test installer"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
AutoCloseWindow true

Section
    ReadEnvStr $0 WATTMERE_TEST_INSTALLER_MARKER
    StrCmp $0 "" done
    FileOpen $1 $0 w
    FileWrite $1 "installed by $EXEPATH$\r$\n"
    FileClose $1
done:
SectionEnd
