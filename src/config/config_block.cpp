// The compiled-in defaults of the configuration block, stored right behind the start-up
// banner. The installer finds the block by the banner and rewrites it in the program file.
#include "config/config_block.h"

// Flags of the default rows: 04 file name, 05 + pause, 06 + loader, 07 + loader and pause,
// 0C name without extension, 0D + pause, 0E + loader, 60 re-read on any display,
// 74 file name, child colours, re-read on any display.
ProgramData program_data = {
    " << QUEN Ver 4.30 by Q.Zandoval >> ",
    {
        .back_palette_a = {1, 0, 5},
        .back_palette_b = {0, 0, 5},

        .color_file = 4,
        .color_file_readonly = 2,
        .color_file_hidden = 1,
        .color_parent_entry = 5,
        .color_directory = 7,
        .color_fkey_label = 13,
        .color_fkey_highlight = 12,
        .color_frame = 5,
        .color_title = 6,
        .color_status_label = 6,
        .color_status_value = 7,
        .color_mark_number = 7,
        .color_clock = 6,
        .color_input = 7,
        .color_dialog_frame = 5,
        .color_dialog_title = 7,
        .color_dialog_text = 6,
        .color_dialog_choice = 14,
        .color_progress = 7,
        .color_current_drive = 6,

        .editor_command = "edit",
        .viewer_command = "miel",
        .grep_command = "grep",
        .pager_suffix = " | more",

        .working_state = {},

        .debug_flag = 0,
        .detail_view = 1,
        .current_archiver = 2,
        .verify_copy = 1,
        .preserve_attrib = 0,
        .stepwise_asking = 0,
        .drive_free_space = 0,
        .tab_size = 4,
        .restore_by_maj = 0,
        .lha_header_level = 1,
        .high_speed_pkzip = 0,
        .ish_volume_size = 400,
        .back_color = 1,
        .child_color = 1,
        .viewer_list_option = 1,
        .sort_dir_last = -1,
        .file_mark_symbol = 1,
        .delete_default_yes = 1,
        .delete_marked_default_yes = 0,
        .catenate_delete_default_yes = 0,
        .split_kbyte_1024 = 1,
        .split_count_lf = 1,
        .screen_lines = 25,
        .screen_lines_alt = 25,
        .archive_mag_view = 1,
        .beep_at_list_end = 1,
        .skip_copy_beeps = 1,

        .source_exts = {"C", "ASM", "PAS", "BAS", "FOR", "CBL", "H", "MAK", "INC", "COB", "CPP",
                        "CAS", "LOG"},
        .document_exts = {"DOC", "MAN", "TXT", "HLP"},
        // Fixed order: the position gives the archiver row.
        .archive_exts = {"ISH", "MAJ", "LZS", "LZH", "ARC", "PAK", "ZIP", "ARJ", "ZOO", "TAR",
                         "Z", "GZ", "TGZ", "TAZ", "BDF", "LZD", "WUP"},
        .executable_exts = {"COM", "EXE", "BAT"},
        .mask_a_exts = {"OBJ"},
        .mask_b_exts = {"BAK"},

        .source_ext_count = 13,
        .document_ext_count = 4,
        .archive_ext_count = 17,
        .executable_ext_count = 3,
        .mask_a_ext_count = 1,
        .mask_b_ext_count = 1,
        .ext_command_count = 1,
        .viewer_count = 44,
        .player_count = 20,

        .key_labels = {
            // none
            {" *.*  ", " TEXT ", "Docmnt", "Packed", "ComExe",
             "Graphc", "Music ", "*.OBJ ", "*.BAK ", " Mask "},
            // SHIFT
            {"Logdsk", "Makdir", " Copy ", "md-Cpy", "Delete",
             "g-disp", "m-Play", "Rename", " moVe ", "dirSiz"},
            // CTRL
            {"Freeze", "recFrz", "selfEx", "arcLst", "Unpack",
             "archFl", "unSlfx", " Grep ", " Edit ", " Sort "},
            // GRPH: one for each of key_commands rows 0-9
            {"  A:  ", "  B:  ", "  C:  ", "  D:  ", "  E:  ",
             "  F:  ", "  G:  ", "  H:  ", "  I:  ", "  J:  "},
            // archive browsing
            {"Delete", "      ", "Extrct", " Type ", " Quit ",
             "      ", "      ", "      ", "      ", "      "},
        },

        .key_commands = {
            {"A:", 0}, {"B:", 0}, {"C:", 0}, {"D:", 0}, {"E:", 0},  // f1-f5
            {"F:", 0}, {"G:", 0}, {"H:", 0}, {"I:", 0}, {"J:", 0},  // f6-f10
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // A
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // B
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // C
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // D
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // E
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // F
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // G
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // H
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // I
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // J
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // K
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // L
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // M
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // N
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // O
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // P
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // Q
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // R
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // S
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // T
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // U
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // V
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // W
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // X
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // Y
            {"", ROW_RELOAD | ROW_ANY_DISPLAY},  // Z
        },

        .ext_commands = {
            {"UP", "edit", ROW_FILE_ARG | ROW_CHILD_COLORS | ROW_RELOAD | ROW_ANY_DISPLAY},
        },

        //  ext     program     option       option2  flags
        .viewers = {
            {"NAP", "NAPLPS", "", "", ROW_FILE_ARG},                                 // 0
            {"NPB", "NEWNAP", "", "", ROW_FILE_ARG},
            {"NIF", "NEWNAP", "", "", ROW_FILE_ARG},
            {"PDI", "NEWNAP", "", "", ROW_FILE_ARG},
            {"GRA", "QLD", "", "", ROW_PAUSE | ROW_LOADER | ROW_FILE_ARG},
            {"ST4", "QLD", "", "", ROW_PAUSE | ROW_FILE_ARG},                        // 5
            {"STF", "QLD", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"B1", "QLD", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"GIF", "GIF98", "", "", ROW_FILE_ARG},
            {"IMG", "LOADIMG", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"Q4", "XLD4HS", "", "", ROW_PAUSE | ROW_LOADER | ROW_FILE_ARG},         // 10
            {"ZIM", "ZEUS", "-K", "", ROW_LOADER | ROW_FILE_ARG},
            {"IM4", "PCG", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"KTY", "PCG", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"KT4", "PCG", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"WML", "WMLOAD", "-200 -txt", "", ROW_PAUSE | ROW_FILE_ARG},            // 15
            {"SCR", "PCG", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"MB", "MB2LOAD", "", "", ROW_FILE_ARG},
            {"MB2", "MB2LOAD", "", "", ROW_FILE_ARG},
            {"FY1", "FLD98", "", "", ROW_FILE_ARG},
            {"EMI", "FLD98", "", "", ROW_FILE_ARG},                                  // 20
            {"MKI", "MAKI", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"FCG", "FLD98", "", "", ROW_FILE_ARG},
            {"DBL", "DBL", "", "-s", ROW_FILE_ARG},
            {"PIC", "PICL", "", "", ROW_FILE_ARG},
            {"CND", "RSTGRF", "", "", ROW_PAUSE | ROW_FILE_ARG | ROW_STRIP_EXT},     // 25
            {"SIX", "SIXEL", "", "", ROW_FILE_ARG},
            {"DRA", "DRALD", "", "", ROW_FILE_ARG},
            {"DRH", "DRALD", "", "", ROW_FILE_ARG},
            {"PI", "PI98", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"SCN", "ANIMAX", "", "", ROW_FILE_ARG},                                 // 30
            {"MAG", "MAGLA", " -k", "", ROW_LOADER | ROW_FILE_ARG},
            {"ANM", "ACTORBAT", "", "", ROW_LOADER | ROW_FILE_ARG | ROW_STRIP_EXT},
            {"MSA", "MISAV", "", "", ROW_FILE_ARG},
            {"QK", "KAMI16", "", "", ROW_FILE_ARG},
            {"Q", "ALD", "", "", ROW_PAUSE | ROW_FILE_ARG},                          // 35
            {"Q0", "Q0V98", "", "", ROW_LOADER | ROW_FILE_ARG},
            {"QNH", "Q0WL", "", "", ROW_LOADER | ROW_FILE_ARG},
            {"GRP", "DSP", "", "", ROW_PAUSE | ROW_FILE_ARG},
            {"QPC", "QPC", "", "", ROW_FILE_ARG},
            {"TIF", "TIFW98", "", "", ROW_FILE_ARG},                                 // 40
            {"JPG", "JPGV", "", "1 4", ROW_FILE_ARG},
            {"BMP", "BMLAY", "-t", "", ROW_PAUSE | ROW_FILE_ARG},
            {"MSL", "MASL", "", "", ROW_LOADER | ROW_FILE_ARG},
        },

        //  ext     driver        player           release     flags
        .players = {
            {"MDT", "", "BPLAY -I3 -A1", "BPLAY -R", ROW_PAUSE | ROW_FILE_ARG},  // 0
            {"MDC", "", "BPLAY -I3 -A1", "BPLAY -R", ROW_PAUSE | ROW_FILE_ARG},
            {"OPI", "FMP s -#16", "PLAY", "FMP r", ROW_PAUSE | ROW_FILE_ARG},
            {"OVI", "FMP s", "PLAY", "FMP r", ROW_PAUSE | ROW_FILE_ARG},
            {"SNG", "", "MIMPIV3 /E", "", ROW_FILE_ARG},
            {"STD", "", "MIMPIV3 /E", "", ROW_FILE_ARG},                         // 5
            {"MID", "", "MIMPIV3 /E", "", ROW_FILE_ARG},
            {"MFF", "", "MIMPIV3 /E", "", ROW_FILE_ARG},
            {"MM2", "", "MIMPIV3 /E", "", ROW_FILE_ARG},
            {"MCP", "", "MIMPIV3 /E", "", ROW_FILE_ARG},
            {"RCP", "", "MIMPIV3 /E", "", ROW_FILE_ARG},                         // 10
            {"MPC", "", "MSLX", "", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"MDX", "MXDRV", "MXP", "MXDRV -R", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"PDX", "MXDRV", "MXP2", "MXDRV -R", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"SOV", "", "PCM", "", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"SPK", "", "PCM", "", ROW_FILE_ARG | ROW_STRIP_EXT},                // 15
            {"PCM", "", "PCM", "", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"QMD", "", "QPLY", "", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"RAY", "", "RAY", "", ROW_FILE_ARG | ROW_STRIP_EXT},
            {"MLX", "FMX /A", "MLX", "FMX /R", ROW_PAUSE | ROW_FILE_ARG},
        },

        // freeze, unpack, extract, delete, list, sfx, tree freeze, print, takes_dest_dir,
        // print_paged. Characters 9-11 of the LHA freeze templates and 15-17 of the PKZIP
        // ones are rewritten from the archiver conditions at start-up.
        .archivers = {
            {"ISH", "ISH", "", "", "", "", "", "", 1, 0},
            {"MAJ", "MAJ2", "", "", "", "", "", "", 0, 0},
            {"LHA a -ao1h0", "LHA e -a1x1c1", "LHA e -a1c1", "LHA d", "LHA l", "LHA s",
             "LHA a -ao1h0 -r2x", "LHA p", 1, 1},
            {"PAK a", "PAK e", "PAK e", "PAK d", "PAK v", "PAK c /exe", "PAK a", "PAK p /more",
             1, 0},
            {"PKZIP -a-whs-Jr-en", "PKUNZIP -d -Jhsr", "PKUNZIP -Jhsr", "PKZIP -d", "PKZIP -v",
             "ZIP2EXE", "PKZIP -a-whs-Jr-en-rp", "PKUNZIP -cm", 1, 0},
            {"ARJ a -e", "ARJ x", "ARJ e", "ARJ d", "ARJ l", "ARJ y -je1", "ARJ a -r",
             "ARJ p -jp -jv -r", 1, 0},
            {"ZOO aP:", "ZOO e//", "ZOO e", "ZOO DP", "ZOO l", "", "ZOO aP", "ZOO xp", 0, 1},
            {"TAR -cvf", "TAR -xvf", "", "", "TAR -tvf", "", "TAR -cvf", "", 1, 0},
            {"GZIP -v", "GZIP -dvN", "", "", "GZIP -lv", "", "", "", 0, 0},
            {"BDIFF -r -a", "BUPDATE", "", "", "BUPDATE -v", "", "", "", 0, 0},
            {"LDIFF A /S", "LDIFF X", "", "", "LDIFF L", "LDIFF s", "", "", 0, 0},
            {"WSP -W", "WSP", "", "", "WSP -D", "WSP -S", "", "", 0, 0},
            {"DIET", "DIET", "", "", "DIET -d", "", "", "", 1, 0},
        },
    },
};
