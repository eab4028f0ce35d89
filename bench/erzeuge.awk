# Writes a Kelro5 route file of `n` items of realistic shape: 14 fields, coordinates, place
# names with umlauts (UTF-8) and commas, CR LF line ends, an empty line now and then.
BEGIN {
    srand(5)
    split("Berlin|München|Köln|Düsseldorf|Würzburg|Lübeck|Görlitz|Fürth|Saarbrücken|Osnabrück|Jülich|Tübingen", orte, "|")
    split("Hauptstraße|Marktplatz|Bahnhof, Ost|Am Mühlbach 3|Schloßallee|Rathaus \"Alt\"|Brücke, Süd|Kirchgasse", ziele, "|")
    for (i = 1; i <= n; i++) {
        printf "%d|RTE|%d|N|%.6f|%.6f|%d|0|%d|0|W|%s, Kreis %d|%s|%d\r\n", i, i % 7, 47 + rand() * 8, 6 + rand() * 9, rand() * 900, i % 3, orte[int(rand() * 12) + 1], i % 97, ziele[int(rand() * 8) + 1], i % 5
        if (i % 1000 == 0)
            printf "\r\n"
    }
}
