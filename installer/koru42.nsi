; The KORU42 installer, built with makensis:
;   makensis -DPAYLOAD_DIR=<folder holding koru42.exe and what it needs> -DVERSION=<x.y.z+n>
;            -DOUTFILE=<path of KORU42-Setup.exe> koru42.nsi
; It installs for the current user without elevation and understands the switches the program's update
; passes: /SILENT (no questions, no windows), /SP- (no start prompt; there is none), /NOCANCEL (no cancel
; button), /CLOSEAPPLICATIONS (end a running KORU42 first), /RESTARTAPPLICATIONS (start it afterwards,
; running or not: the update ends the program as it starts the installer, so it is usually gone before the
; installer looks). /S is the same as /SILENT.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifndef PAYLOAD_DIR | VERSION | OUTFILE
    !error "Define PAYLOAD_DIR, VERSION and OUTFILE (see the top of this script)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORU42"

Name "KORU42"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\KORU42"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var NoCancel
Var CloseRunning
Var RestartAfter

Page directory disableCancel
Page instfiles disableCancel
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/SILENT" $R1
    ${IfNot} ${Errors}
        SetSilent silent
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/NOCANCEL" $R1
    ${IfNot} ${Errors}
        StrCpy $NoCancel 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/CLOSEAPPLICATIONS" $R1
    ${IfNot} ${Errors}
        StrCpy $CloseRunning 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/RESTARTAPPLICATIONS" $R1
    ${IfNot} ${Errors}
        StrCpy $RestartAfter 1
    ${EndIf}
FunctionEnd

; The uninstaller removes its folder whole, so the folder must be one of ours.
Function .onVerifyInstDir
    StrCpy $R0 $INSTDIR "" -7
    StrCmp $R0 "\KORU42" +2
        Abort
FunctionEnd

Function disableCancel
    ${If} $NoCancel == 1
        GetDlgItem $R0 $HWNDPARENT 2
        EnableWindow $R0 0
    ${EndIf}
FunctionEnd

; Asks a running KORU42 to close (it saves the playing position as when the user closes it), waits up to
; ten seconds for its program file to be free, then ends whatever still runs.
Function closeRunningProgram
    nsExec::Exec '"$SYSDIR\taskkill.exe" /IM koru42.exe'
    Pop $R0
    StrCpy $R1 0
    ${DoWhile} $R1 < 20
        ClearErrors
        FileOpen $R2 "$INSTDIR\koru42.exe" a
        ${IfNot} ${Errors}
            FileClose $R2
            ${Break}
        ${EndIf}
        ${IfNot} ${FileExists} "$INSTDIR\koru42.exe"
            ${Break}
        ${EndIf}
        Sleep 500
        IntOp $R1 $R1 + 1
    ${Loop}
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM koru42.exe'
    Pop $R0
    ${If} $R0 == 0
        Sleep 500
    ${EndIf}
FunctionEnd

Section "KORU42"
    ${If} $CloseRunning == 1
        Call closeRunningProgram
    ${EndIf}
    SetOutPath "$INSTDIR"
    File /r "${PAYLOAD_DIR}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\KORU42.lnk" "$INSTDIR\koru42.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "KORU42"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "KORU42"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\koru42.exe$\",0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R0

    ${If} $RestartAfter == 1
        Exec '"$INSTDIR\koru42.exe"'
    ${EndIf}
SectionEnd

Function un.onInit
    ; The folder is removed whole: only one of ours.
    StrCpy $R0 $INSTDIR "" -7
    StrCmp $R0 "\KORU42" +2
        Abort
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/SILENT" $R1
    ${IfNot} ${Errors}
        SetSilent silent
    ${EndIf}
FunctionEnd

Section "Uninstall"
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM koru42.exe'
    Pop $R0
    Delete "$SMPROGRAMS\KORU42.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    RMDir /r "$INSTDIR"
SectionEnd
