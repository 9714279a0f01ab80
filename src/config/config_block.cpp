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
            {"", 0x60},  // A
            {"", 0x60},  // B
            {"", 0x60},  // C
            {"", 0x60},  // D
            {"", 0x60},  // E
            {"", 0x60},  // F
            {"", 0x60},  // G
            {"", 0x60},  // H
            {"", 0x60},  // I
            {"", 0x60},  // J
            {"", 0x60},  // K
            {"", 0x60},  // L
            {"", 0x60},  // M
            {"", 0x60},  // N
            {"", 0x60},  // O
            {"", 0x60},  // P
            {"", 0x60},  // Q
            {"", 0x60},  // R
            {"", 0x60},  // S
            {"", 0x60},  // T
            {"", 0x60},  // U
            {"", 0x60},  // V
            {"", 0x60},  // W
            {"", 0x60},  // X
            {"", 0x60},  // Y
            {"", 0x60},  // Z
        },

        .ext_commands = {
            {"UP", "edit", 0x74},
        },

        //  ext     program     option       option2  flags
        .viewers = {
            {"NAP", "NAPLPS", "", "", 0x04},          // 0
            {"NPB", "NEWNAP", "", "", 0x04},
            {"NIF", "NEWNAP", "", "", 0x04},
            {"PDI", "NEWNAP", "", "", 0x04},
            {"GRA", "QLD", "", "", 0x07},
            {"ST4", "QLD", "", "", 0x05},             // 5
            {"STF", "QLD", "", "", 0x05},
            {"B1", "QLD", "", "", 0x05},
            {"GIF", "GIF98", "", "", 0x04},
            {"IMG", "LOADIMG", "", "", 0x05},
            {"Q4", "XLD4HS", "", "", 0x07},           // 10
            {"ZIM", "ZEUS", "-K", "", 0x06},
            {"IM4", "PCG", "", "", 0x05},
            {"KTY", "PCG", "", "", 0x05},
            {"KT4", "PCG", "", "", 0x05},
            {"WML", "WMLOAD", "-200 -txt", "", 0x05}, // 15
            {"SCR", "PCG", "", "", 0x05},
            {"MB", "MB2LOAD", "", "", 0x04},
            {"MB2", "MB2LOAD", "", "", 0x04},
            {"FY1", "FLD98", "", "", 0x04},
            {"EMI", "FLD98", "", "", 0x04},           // 20
            {"MKI", "MAKI", "", "", 0x05},
            {"FCG", "FLD98", "", "", 0x04},
            {"DBL", "DBL", "", "-s", 0x04},
            {"PIC", "PICL", "", "", 0x04},
            {"CND", "RSTGRF", "", "", 0x0D},          // 25
            {"SIX", "SIXEL", "", "", 0x04},
            {"DRA", "DRALD", "", "", 0x04},
            {"DRH", "DRALD", "", "", 0x04},
            {"PI", "PI98", "", "", 0x05},
            {"SCN", "ANIMAX", "", "", 0x04},          // 30
            {"MAG", "MAGLA", " -k", "", 0x06},
            {"ANM", "ACTORBAT", "", "", 0x0E},
            {"MSA", "MISAV", "", "", 0x04},
            {"QK", "KAMI16", "", "", 0x04},
            {"Q", "ALD", "", "", 0x05},               // 35
            {"Q0", "Q0V98", "", "", 0x06},
            {"QNH", "Q0WL", "", "", 0x06},
            {"GRP", "DSP", "", "", 0x05},
            {"QPC", "QPC", "", "", 0x04},
            {"TIF", "TIFW98", "", "", 0x04},          // 40
            {"JPG", "JPGV", "", "1 4", 0x04},
            {"BMP", "BMLAY", "-t", "", 0x05},
            {"MSL", "MASL", "", "", 0x06},
        },

        //  ext     driver        player           release     flags
        .players = {
            {"MDT", "", "BPLAY -I3 -A1", "BPLAY -R", 0x05},    // 0
            {"MDC", "", "BPLAY -I3 -A1", "BPLAY -R", 0x05},
            {"OPI", "FMP s -#16", "PLAY", "FMP r", 0x05},
            {"OVI", "FMP s", "PLAY", "FMP r", 0x05},
            {"SNG", "", "MIMPIV3 /E", "", 0x04},
            {"STD", "", "MIMPIV3 /E", "", 0x04},               // 5
            {"MID", "", "MIMPIV3 /E", "", 0x04},
            {"MFF", "", "MIMPIV3 /E", "", 0x04},
            {"MM2", "", "MIMPIV3 /E", "", 0x04},
            {"MCP", "", "MIMPIV3 /E", "", 0x04},
            {"RCP", "", "MIMPIV3 /E", "", 0x04},               // 10
            {"MPC", "", "MSLX", "", 0x0C},
            {"MDX", "MXDRV", "MXP", "MXDRV -R", 0x0C},
            {"PDX", "MXDRV", "MXP2", "MXDRV -R", 0x0C},
            {"SOV", "", "PCM", "", 0x0C},
            {"SPK", "", "PCM", "", 0x0C},                      // 15
            {"PCM", "", "PCM", "", 0x0C},
            {"QMD", "", "QPLY", "", 0x0C},
            {"RAY", "", "RAY", "", 0x0C},
            {"MLX", "FMX /A", "MLX", "FMX /R", 0x05},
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
