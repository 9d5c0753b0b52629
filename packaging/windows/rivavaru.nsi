; rivavaru's Windows setup program: a per-machine install into Program Files, in Simplified
; Chinese. Built by package.sh; by hand:
;
;   makensis -DVERSION=1.30 -DSOURCE_DIR=/path/to/folder -DOUTPUT=/path/to/rivavaru-1.30-setup.exe \
;            -DICON=/path/to/rivavaru.ico packaging/windows/rivavaru.nsi
;
; Give absolute paths: makensis reads the script from its own folder. SOURCE_DIR is the ready program folder: the executables, their DLLs and Qt plugin folders, and the
; starting files (列表管理\, fy.ygq, 搜索项.txt, 帮助.html).
;
; The user's records never live here unless the user puts them here: Program Files cannot be written
; by a user, so the program keeps its data in %APPDATA%\rivavaru by itself. Nothing here writes or
; removes anything there. Someone who copies their old program folder's telvo_data.cds beside the
; executable makes this folder the data folder, so the uninstaller removes only the files this setup
; put here, and the starting files only while they are still as shipped.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION | SOURCE_DIR | OUTPUT | ICON
  !error "usage: makensis -DVERSION=1.30 -DSOURCE_DIR=folder -DOUTPUT=setup.exe -DICON=rivavaru.ico rivavaru.nsi"
!endif

!define PRODUCT "rivavaru"
!define DISPLAY_NAME "rivavaru 直销人脉管理"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\rivavaru"

; The file list is taken from SOURCE_DIR now, at compile time, so that the uninstaller knows exactly
; which files are the program's. makensis works in this script's folder (unless -NOCD), where
; ${__FILEDIR__} may no longer lead, hence the cd that is allowed to fail.
!tempfile RIVAVARU_FILES_NSH
!system 'cd "${__FILEDIR__}" 2>/dev/null; bash ./nsis-files.sh "${SOURCE_DIR}" "${RIVAVARU_FILES_NSH}"' = 0
!include /CHARSET=UTF8 "${RIVAVARU_FILES_NSH}"
!delfile "${RIVAVARU_FILES_NSH}"

!include MUI2.nsh
!include LogicLib.nsh

Name "${DISPLAY_NAME}"
Caption "${DISPLAY_NAME} ${VERSION} 安装"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An upgrade goes where the installed version is (a /D= on the command line still wins).
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "现在启动 ${DISPLAY_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; Windows wants four numbers: 1.30 becomes 1.30.0.0.
!searchparse /noerrors "${VERSION}.0.0.0." "" RIVAVARU_V1 "." RIVAVARU_V2 "." RIVAVARU_V3 "." RIVAVARU_V4 "."
VIProductVersion "${RIVAVARU_V1}.${RIVAVARU_V2}.${RIVAVARU_V3}.${RIVAVARU_V4}"
VIFileVersion "${RIVAVARU_V1}.${RIVAVARU_V2}.${RIVAVARU_V3}.${RIVAVARU_V4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${DISPLAY_NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${DISPLAY_NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${PRODUCT}"

; A running program holds its executables open; replacing or removing them half-way would leave a
; broken install, so both directions wait until it is closed (or give up, changing nothing).
!macro RIVAVARU_WAIT_UNTIL_CLOSED
  ${ForEach} $R9 0 1 + 1
    ${If} $R9 == 0
      StrCpy $R8 "$INSTDIR\rivavaru.exe"
    ${Else}
      StrCpy $R8 "$INSTDIR\rivavaru-data.exe"
    ${EndIf}
    ${Do}
      ${IfNot} ${FileExists} $R8
        ${Break}
      ${EndIf}
      ClearErrors
      FileOpen $R7 $R8 a
      ${IfNot} ${Errors}
        FileClose $R7
        ${Break}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "${DISPLAY_NAME} 正在运行 ($R8)。$\r$\n请先关闭它, 然后按“重试”。" /SD IDCANCEL IDRETRY +3
      SetErrorLevel 2
      Abort "${DISPLAY_NAME} 正在运行, 没有做任何改动。"
    ${Loop}
  ${Next}
!macroend

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; The finish page runs as administrator; the program is started through the shell instead, as the
; user who logged in, so that it keeps its data in that user's folder and not as administrator.
Function StartProgram
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\rivavaru.exe"'
FunctionEnd

Section "rivavaru" SecProgram
  SectionIn RO
  !insertmacro RIVAVARU_WAIT_UNTIL_CLOSED

  ; Upgrade: the installed version's own uninstaller removes its files first, so files that this
  ; version no longer ships (an older DLL, say) do not stay behind. It keeps whatever is the user's.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
    DetailPrint "卸载旧版本: $INSTDIR"
    ClearErrors
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      DetailPrint "旧版本卸载程序未完成 ($1), 直接覆盖安装"
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}

  !insertmacro RIVAVARU_INSTALL_FILES
  ; Where data files from another installation are dropped to be merged; the program expects it.
  CreateDirectory "$INSTDIR\更新数据"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${DISPLAY_NAME}.lnk" "$INSTDIR\rivavaru.exe" "" "$INSTDIR\rivavaru.exe" 0
  CreateShortcut "$DESKTOP\${DISPLAY_NAME}.lnk" "$INSTDIR\rivavaru.exe" "" "$INSTDIR\rivavaru.exe" 0

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\rivavaru.exe,0"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" ${INSTALLED_SIZE_KB}
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; ---- uninstaller ---------------------------------------------------------------------------------

; Pushes 1 when the two files hold the same bytes, 0 otherwise (or when one cannot be read).
; Stack in: installed file, shipped copy (top).
Function un.SameBytes
  Exch $R1
  Exch
  Exch $R0
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  StrCpy $R6 0
  ClearErrors
  FileOpen $R2 $R0 r
  ${IfNot} ${Errors}
    FileOpen $R3 $R1 r
    ${IfNot} ${Errors}
      FileSeek $R2 0 END $R4
      FileSeek $R3 0 END $R5
      ${If} $R4 = $R5
        FileSeek $R2 0 SET
        FileSeek $R3 0 SET
        StrCpy $R7 0
        ${Do}
          ClearErrors
          FileReadByte $R2 $R0
          ${If} ${Errors}
            ${Break}
          ${EndIf}
          FileReadByte $R3 $R1
          ${If} ${Errors}
          ${OrIf} $R0 != $R1
            ${Break}
          ${EndIf}
          IntOp $R7 $R7 + 1
        ${Loop}
        ; Equal only if every byte was read and matched.
        ${If} $R7 = $R4
          StrCpy $R6 1
        ${EndIf}
      ${EndIf}
      FileClose $R3
    ${EndIf}
    FileClose $R2
  ${EndIf}
  StrCpy $R0 $R6
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; A starting file goes only while it is still exactly as shipped; changed, it is the user's.
!macro RIVAVARU_DELETE_IF_AS_SHIPPED INSTALLED SHIPPED
  ${If} ${FileExists} "${INSTALLED}"
    File "/oname=$PLUGINSDIR\as-shipped" "${SHIPPED}"
    Push "${INSTALLED}"
    Push "$PLUGINSDIR\as-shipped"
    Call un.SameBytes
    Pop $0
    ${If} $0 == 1
      Delete "${INSTALLED}"
    ${Else}
      DetailPrint "保留 (已有您的改动): ${INSTALLED}"
    ${EndIf}
    Delete "$PLUGINSDIR\as-shipped"
  ${EndIf}
!macroend

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  InitPluginsDir
FunctionEnd

Section "Uninstall"
  !insertmacro RIVAVARU_WAIT_UNTIL_CLOSED

  !insertmacro RIVAVARU_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\更新数据"
  RMDir "$INSTDIR"

  ; The shortcuts and the entry in the list of programs belong to the install the entry names; an
  ; old copy in another folder leaves those of the current one alone.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    Delete "$SMPROGRAMS\${DISPLAY_NAME}.lnk"
    Delete "$DESKTOP\${DISPLAY_NAME}.lnk"
    DeleteRegKey HKLM "${UNINST_KEY}"
  ${EndIf}

  ${If} ${FileExists} "$INSTDIR\*.*"
    DetailPrint "您的文件保留在 $INSTDIR"
    MessageBox MB_OK|MB_ICONINFORMATION \
      "程序已卸载。$\r$\n$\r$\n您放在程序文件夹中的数据 (联系人、名单、备份等) 没有删除, 仍在:$\r$\n$INSTDIR" /SD IDOK
  ${EndIf}
SectionEnd
