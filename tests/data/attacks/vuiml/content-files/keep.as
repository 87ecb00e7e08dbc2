// Keeps every picture it loads, as a skin that hoards memory would.
array<Vk::Graphics::Bitmap@> hoard;

int Keep(const string &in path, int times)
{
    for (int i = 0; i < times; ++i) {
        Vk::Graphics::Bitmap@ picture = Vk::Graphics::LoadImageFile(path);
        if (picture !is null)
            hoard.insertLast(picture);
    }
    return hoard.length();
}

void Drop()
{
    hoard.resize(0);
}
